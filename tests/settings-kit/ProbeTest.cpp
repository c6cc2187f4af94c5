#include "KitTestSupport.h"

#include "settings-kit/RZBox.h"
#include "settings-kit/RZProbe.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(LayoutProbe, RecordsOneEntryPerMarkedWidgetAndFollowsResizes) {
    RZProbe probe;
    QWidget window;
    RZProbe::place(&window, &probe);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(new RZBox);
    layout->addWidget(new RZBox);
    test::showAt(&window, 200, 200);

    ASSERT_EQ(probe.frames.at(QStringLiteral("box")).size(), 2u);
    std::vector<QRectF> boxes = probe.framesNamed(QStringLiteral("box"));
    EXPECT_EQ(boxes[0].left(), 10);
    EXPECT_EQ(boxes[0].width(), 180);

    window.resize(300, 200);
    test::settle();
    EXPECT_EQ(probe.frames.at(QStringLiteral("box")).size(), 2u);
    boxes = probe.framesNamed(QStringLiteral("box"));
    EXPECT_EQ(boxes[0].width(), 280);
    EXPECT_EQ(boxes[1].width(), 280);
}

TEST(LayoutProbe, FramesAreInTheMarkedCoordinateSpace) {
    RZProbe probe;
    QWidget window;
    RZProbe::place(&window, &probe);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(30, 40, 0, 0);
    auto* space = new QWidget;
    RZProbe::markCoordinateSpace(space);
    auto* inner = new QVBoxLayout(space);
    inner->setContentsMargins(5, 7, 0, 0);
    inner->addWidget(new RZBox);
    outer->addWidget(space);
    test::showAt(&window, 200, 200);
    ASSERT_TRUE(probe.frameNamed(QStringLiteral("box")));
    EXPECT_EQ(probe.frameNamed(QStringLiteral("box"))->topLeft(), QPointF(5, 7));
}

TEST(LayoutProbe, WithoutAProbeNothingIsRecordedAndLeftFramesStay) {
    RZProbe elsewhere;
    QWidget unrelated;
    RZProbe::place(&unrelated, &elsewhere);
    QWidget window;
    auto* box = new RZBox(&window);
    test::showAt(&window, 100, 100);
    EXPECT_EQ(RZProbe::find(box), nullptr);
    EXPECT_TRUE(elsewhere.frames.empty());

    // A probe placed later records from the next layout on; a widget that goes keeps its entry.
    RZProbe probe;
    RZProbe::place(&window, &probe);
    box->resize(50, 20);
    test::settle();
    ASSERT_TRUE(probe.frameNamed(QStringLiteral("box")));
    delete box;
    EXPECT_EQ(probe.frameNamed(QStringLiteral("box"))->size(), QSizeF(50, 20));
}

TEST(LayoutProbe, ATextIsRecordedOnceItIsAStringAndKeptWhenItBecomesNone) {
    RZProbe probe;
    QWidget window;
    RZProbe::place(&window, &probe);
    auto* marked = new QWidget(&window);
    auto* text = new RZProbeText(marked, QStringLiteral("help"), std::nullopt);
    test::showAt(&window, 50, 50);
    EXPECT_TRUE(probe.textsNamed(QStringLiteral("help")).empty());
    text->setText(QStringLiteral("Needs access"));
    EXPECT_EQ(probe.textsNamed(QStringLiteral("help")), std::vector<QString>{QStringLiteral("Needs access")});
    text->setText(std::nullopt);
    EXPECT_EQ(probe.textsNamed(QStringLiteral("help")), std::vector<QString>{QStringLiteral("Needs access")});
}

} // namespace
} // namespace nembor
