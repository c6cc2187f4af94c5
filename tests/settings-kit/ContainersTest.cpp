#include "KitTestSupport.h"

#include "settings-kit/RZBox.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZLinkRow.h"
#include "settings-kit/RZPage.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZSearchField.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSwitch.h"
#include "settings-kit/RZText.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace nembor {
namespace {

// A page in a window of its own with a probe at its root.
struct PageFixture {
    RZProbe probe;
    QWidget window;
    RZPage* page = new RZPage;

    PageFixture() {
        RZProbe::place(&window, &probe);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }
    std::vector<QRectF> frames(const char* name) const {
        return probe.framesNamed(QString::fromLatin1(name));
    }
};

RZRow* plainRow(const QString& label) {
    return new RZRow(label, std::nullopt, new RZButton(QStringLiteral("Choose")));
}

TEST(KitBox, SeparatorsSitBetweenShownRowsInsetFromTheBoxSides) {
    PageFixture f;
    auto* group = new RZGroup(QStringLiteral("Rows"));
    std::vector<RZRow*> rows;
    for (const char* label : {"One", "Two", "Three"}) {
        rows.push_back(plainRow(QString::fromLatin1(label)));
        group->addRow(rows.back());
    }
    f.page->addWidget(group);
    test::showAt(&f.window, 500, 400);

    EXPECT_EQ(group->box()->separatorCount(), 2);
    const QRectF box = f.frames("box").at(0);
    const std::vector<QRectF> separators = f.frames("separator");
    ASSERT_EQ(separators.size(), 2u);
    for (const QRectF& s : separators) {
        EXPECT_EQ(s.left(), box.left() + 12);
        EXPECT_EQ(s.right(), box.right() - 12);
        EXPECT_EQ(s.height(), 1);
    }
    // A separator lies between two rows: right under the first, right above the second.
    EXPECT_EQ(separators[0].top(), rows[0]->mapTo(&f.window, QPoint(0, rows[0]->height())).y());

    // Rows that go, hide or are destroyed take their separator with them; a new row brings one.
    rows[1]->hide();
    test::settle();
    EXPECT_EQ(group->box()->separatorCount(), 1);
    rows[1]->show();
    test::settle();
    EXPECT_EQ(group->box()->separatorCount(), 2);
    delete rows[2];
    test::settle();
    EXPECT_EQ(group->box()->separatorCount(), 1);
    group->box()->removeRow(rows[0]);
    delete rows[0];
    test::settle();
    EXPECT_EQ(group->box()->separatorCount(), 0);
    group->box()->insertRow(0, plainRow(QStringLiteral("Zero")));
    test::settle();
    EXPECT_EQ(group->box()->separatorCount(), 1);
}

TEST(KitPage, GroupsSitInsideThePageMarginsAndEighteenApart) {
    PageFixture f;
    auto* first = new RZGroup(std::nullopt);
    first->addRow(plainRow(QStringLiteral("A")));
    auto* second = new RZGroup(std::nullopt);
    second->addRow(plainRow(QStringLiteral("B")));
    f.page->addWidget(first);
    f.page->addWidget(second);
    test::showAt(&f.window, 400, 400);

    const std::vector<QRectF> boxes = f.frames("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].topLeft(), QPointF(20, 6));
    EXPECT_EQ(boxes[0].right(), f.page->viewport()->width() - 14);
    EXPECT_EQ(boxes[1].top() - boxes[0].bottom(), 18);
    // A row is never lower than 30 pt plus 8 pt above and below.
    EXPECT_EQ(boxes[0].height(), 46);
}

TEST(KitGroup, HeaderAndFooterShowOnlyWhenTheyHaveSomething) {
    PageFixture f;
    auto* bare = new RZGroup(std::nullopt);
    bare->addRow(plainRow(QStringLiteral("A")));
    auto* accessoryOnly = new RZGroup(std::nullopt, new RZButton(QStringLiteral("Add")));
    accessoryOnly->addRow(plainRow(QStringLiteral("B")));
    auto* full =
        new RZGroup(QStringLiteral("Titled"), nullptr, RZGroup::footerText(QStringLiteral("A footer.")));
    full->addRow(plainRow(QStringLiteral("C")));
    for (RZGroup* g : {bare, accessoryOnly, full})
        f.page->addWidget(g);
    test::showAt(&f.window, 400, 500);

    EXPECT_EQ(bare->header(), nullptr);
    EXPECT_EQ(bare->height(), bare->box()->height()); // no header, no footer, no extra spacing
    ASSERT_NE(accessoryOnly->header(), nullptr);
    EXPECT_EQ(accessoryOnly->titleLabel(), nullptr);
    EXPECT_EQ(f.frames("groupTitle").size(), 1u);
    EXPECT_EQ(f.frames("groupAccessory").size(), 2u); // present even though the titled group has none
    // The accessory sits at the trailing end, 2 pt in from the box's edge.
    const QRectF accessory = f.frames("groupAccessory").at(0);
    EXPECT_EQ(accessory.right(), f.frames("box").at(1).right() - 2);
    ASSERT_NE(full->footer(), nullptr);
    EXPECT_EQ(full->footer()->geometry().top(), full->box()->geometry().bottom() + 1 + 6);
}

TEST(KitRow, LabelMinimumWidthIsItsOneLineWidthCappedAt160) {
    const QString shortLabel = QStringLiteral("Sound");
    const qreal measured = QFontMetricsF(rzSystemFont(15)).horizontalAdvance(shortLabel);
    EXPECT_EQ(RZRow::labelMinimumWidth(shortLabel), int(std::ceil(measured)) + 1);
    EXPECT_EQ(RZRow::labelMinimumWidth(QStringLiteral("A very long label that is much wider than the cap")),
              160);
}

TEST(KitRow, TheControlKeepsItsSizeAndALongLabelWraps) {
    PageFixture f;
    auto* group = new RZGroup(std::nullopt);
    auto* shortRow = plainRow(QStringLiteral("Sound"));
    const QString longText = QStringLiteral("Show the pointer's clicks as rings in every exported video");
    auto* longRow =
        new RZRow(longText, QStringLiteral("Sub text"), new RZButton(QStringLiteral("A wide control")));
    group->addRow(shortRow);
    group->addRow(longRow);
    f.page->addWidget(group);
    // With room for it the long label keeps one line.
    test::showAt(&f.window, 900, 400);
    const int oneLine = shortRow->label()->heightForWidth(10000);
    EXPECT_EQ(longRow->label()->height(), oneLine);

    f.window.resize(360, 400);
    test::settle();
    // The short label is not wrapped by the control; the control keeps its ideal width.
    EXPECT_EQ(shortRow->label()->height(), oneLine);
    EXPECT_EQ(shortRow->control()->width(), shortRow->control()->sizeHint().width());
    // The long label gives way down to its 160 pt minimum and wraps.
    EXPECT_EQ(longRow->control()->width(), longRow->control()->sizeHint().width());
    EXPECT_GE(longRow->label()->width(), 160);
    EXPECT_GT(longRow->label()->height(), oneLine);
    EXPECT_GE(longRow->height(), longRow->label()->height() + 1 + longRow->subText()->height() + 16);
    // At least 12 pt between the text column and the control.
    EXPECT_GE(longRow->control()->x() -
                  (longRow->label()->mapTo(longRow, QPoint()).x() + longRow->label()->width()),
              12);
    EXPECT_EQ(shortRow->subText(), nullptr);
    // A kit button in a row keeps its own title font; other controls take the row's 13 pt.
    EXPECT_EQ(shortRow->control()->font().weight(), QFont::Medium);
    RZRow menuRow(QStringLiteral("Menu"), std::nullopt, new QLineEdit);
    EXPECT_EQ(menuRow.control()->font().pointSizeF(), rzSystemFont(13).pointSizeF());
}

TEST(KitToggleRow, TheSwitchIsTheRowsControlAndCarriesTheLabel) {
    RZToggleRow row(QStringLiteral("Count installation"), std::nullopt, true);
    EXPECT_TRUE(row.isOn());
    EXPECT_EQ(row.control(), static_cast<QWidget*>(row.switchControl()));
    EXPECT_EQ(row.switchControl()->accessibleName(), QStringLiteral("Count installation"));
    int toggles = 0;
    QObject::connect(&row, &RZToggleRow::toggled, [&](bool) { ++toggles; });
    row.switchControl()->click();
    EXPECT_FALSE(row.isOn());
    EXPECT_EQ(toggles, 1);
}

TEST(KitLinkRow, UnderlinesOnlyWhileHoveredAndTakesClicksInItsPadding) {
    int clicks = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* link =
        new RZLinkRow(QStringLiteral("Privacy"), QStringLiteral("arrow.up.right"), [&] { ++clicks; });
    layout->addWidget(link);
    test::showAt(&window, 300, 100);
    EXPECT_EQ(link->height(), 46);
    EXPECT_FALSE(link->isHovered());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->isHovered());

    const QPointF corner(link->width() - 2, 2); // in the top padding, over the symbol's column
    QMouseEvent press(QEvent::MouseButtonPress, corner, link->mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, link->mapToGlobal(corner), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
    EXPECT_EQ(clicks, 1);
}

TEST(KitSearchField, EveryChangeOfTheFieldReachesTheBindingOtherObjectsDoNot) {
    QString value = QStringLiteral("start");
    RZSearchField field(RZBinding<QString>::over(value));
    EXPECT_EQ(field.text(), QStringLiteral("start"));
    field.setText(QStringLiteral("cam"));
    EXPECT_EQ(value, QStringLiteral("cam"));

    const RZSearchField::Coordinator coordinator(RZBinding<QString>::over(value));
    QLineEdit other;
    other.setText(QStringLiteral("other"));
    coordinator.controlTextDidChange(&other);
    EXPECT_EQ(value, QStringLiteral("cam"));
}

} // namespace
} // namespace nembor
