// Renders a sample settings window (sidebar, header, groups, every row kind, switches on, off and
// disabled) in the light and the dark appearance, saves both under the build folder's
// test-pictures/ for a person to look at, and checks the pictures where the kit's colours must show.
#include "KitTestSupport.h"

#include "settings-kit/RZBox.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZHeader.h"
#include "settings-kit/RZLinkRow.h"
#include "settings-kit/RZPage.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZSearchField.h"
#include "settings-kit/RZShell.h"
#include "settings-kit/RZSidebar.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSwitch.h"
#include "settings-kit/RZText.h"

#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace nembor {
namespace {

struct Gallery {
    QWidget window;
    QString selected = QStringLiteral("general");
    QString search;
    int pagesBuilt = 0;
    RZShell* shell = nullptr;
    RZBox* firstBox = nullptr;
    RZSwitch* on = nullptr;
    RZSwitch* off = nullptr;
    RZSwitch* disabled = nullptr;

    Gallery() {
        RZFooter footer;
        footer.linkTitle = QStringLiteral("Support the maker");
        footer.linkURL = QUrl(QStringLiteral("https://example.org/#coffee"));
        footer.linkIcon = [](QPainter& p, const QRectF& r) {
            QPainterPath mug;
            mug.addRoundedRect(r.adjusted(2, 4, -5, -2), 2, 2);
            p.drawPath(mug);
            p.drawArc(QRectF(r.right() - 7, r.top() + 6, 5, 5), -90 * 16, 180 * 16);
        };
        footer.appName = QStringLiteral("Nembor");
        footer.version = QStringLiteral("1.0 (1)");
        footer.appIcon = [](bool dark) {
            QPixmap p(32, 32);
            p.fill(dark ? QColor(0xC1, 0x5D, 0x26) : QColor(0xE6, 0x79, 0x28));
            return p;
        };
        std::vector<RZSection> sections = {
            {QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gearshape"), std::nullopt},
            {QStringLiteral("recording"), QStringLiteral("Recording"), QStringLiteral("record.circle"),
             std::nullopt},
            {QStringLiteral("animation"), QStringLiteral("Animation"), QStringLiteral("sparkles"),
             std::nullopt},
            {QStringLiteral("sounds"), QStringLiteral("Sounds"), QStringLiteral("speaker.wave.2"),
             std::nullopt},
            {QStringLiteral("storage"), QStringLiteral("Storage"), QStringLiteral("folder"), std::nullopt},
            {QStringLiteral("permissions"), QStringLiteral("Permissions"), QStringLiteral("lock.shield"),
             RZAttention{QStringLiteral("Screen recording is not allowed yet"), std::nullopt}},
            {QStringLiteral("about"), QStringLiteral("About"), QStringLiteral("info.circle"), std::nullopt},
        };
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        shell = new RZShell(
            sections, RZBinding<QString>::over(selected), RZChrome::window, QStringLiteral("Close"),
            QStringLiteral("Settings"), footer, [] {}, [this](const RZSection&) { return buildPage(); },
            [](const RZSection&) -> QWidget* { return new RZButton(QStringLiteral("Reset"), true); });
        layout->addWidget(shell);
    }

    QWidget* buildPage() {
        ++pagesBuilt;
        auto* page = new RZPage;
        auto* switches =
            new RZGroup(QStringLiteral("Switches"), new RZButton(QStringLiteral("Add")),
                        RZGroup::footerText(QStringLiteral("A footer in the secondary look that wraps "
                                                           "when the page is narrow.")));
        auto* onRow = new RZToggleRow(QStringLiteral("Switch on"), QStringLiteral("With a sub text"), true);
        auto* offRow = new RZToggleRow(QStringLiteral("Switch off"), std::nullopt, false);
        auto* disabledRow = new RZToggleRow(QStringLiteral("Switch disabled"), std::nullopt, true);
        disabledRow->switchControl()->setEnabled(false);
        on = onRow->switchControl();
        off = offRow->switchControl();
        disabled = disabledRow->switchControl();
        for (RZToggleRow* r : {onRow, offRow, disabledRow})
            switches->addRow(r);
        firstBox = switches->box();
        page->addWidget(switches);

        auto* rows = new RZGroup(QStringLiteral("Every row kind"));
        auto* menu = new QComboBox;
        menu->addItems({QStringLiteral("Automatic"), QStringLiteral("Light"), QStringLiteral("Dark")});
        rows->addRow(new RZRow(QStringLiteral("Appearance"), std::nullopt, menu));
        rows->addRow(new RZRow(QStringLiteral("A label long enough to wrap beside a wide control"),
                               QStringLiteral("Labels wrap; controls keep their size."),
                               new RZButton(QStringLiteral("Choose Folder…"))));
        auto* destructive = new RZButton(QStringLiteral("Remove"));
        destructive->setDestructive(true);
        rows->addRow(new RZRow(QStringLiteral("Destructive"), std::nullopt, destructive));
        rows->addRow(new RZFreeRow(new RZSearchField(RZBinding<QString>::over(search))));
        rows->addRow(new RZLinkRow(QStringLiteral("Open the help"), QStringLiteral("arrow.up.right"), [] {}));
        page->addWidget(rows);
        return page;
    }

    QImage render(bool dark, const QString& layout = QString()) {
        window.setPalette(test::appearancePalette(dark));
        test::settle();
        const QImage image = window.grab().toImage();
        QDir().mkpath(QStringLiteral(NEMBOR_TEST_PICTURES_DIR));
        image.save(QStringLiteral(NEMBOR_TEST_PICTURES_DIR "/settings-kit-gallery-") + layout +
                   (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png"));
        return image;
    }

    QPoint in(QWidget* w, QPointF local) const { return w->mapTo(&window, local.toPoint()); }
};

bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor over(QColor top, qreal opacity, QColor below) {
    return QColor::fromRgbF(top.redF() * opacity + below.redF() * (1 - opacity),
                            top.greenF() * opacity + below.greenF() * (1 - opacity),
                            top.blueF() * opacity + below.blueF() * (1 - opacity));
}

TEST(KitGallery, LightAndDarkPicturesShowThePalette) {
    const RZTheme saved = RZTheme::current();
    RZTheme::current() = RZTheme::application();
    Gallery g;
    test::showAt(&g.window, 900, 700);
    ASSERT_TRUE(g.on && g.off && g.disabled && g.firstBox);

    for (const bool dark : {false, true}) {
        const QImage image = g.render(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        // Sidebar, page background and box surface.
        const int sidebarWidth = g.shell->sidebar()->width();
        EXPECT_EQ(image.pixelColor(4, 30), RZColor::sidebar.resolve(dark));
        EXPECT_EQ(image.pixelColor(sidebarWidth, 300), RZColor::separator.resolve(dark)); // the divider
        const QPoint boxInside = g.in(g.firstBox, QPointF(6, g.firstBox->height() / 2.0));
        EXPECT_EQ(image.pixelColor(boxInside), RZColor::surface.resolve(dark));
        const QPoint pageMargin = g.in(g.firstBox, QPointF(-10, 10));
        EXPECT_EQ(image.pixelColor(pageMargin), RZColor::background.resolve(dark));

        // A switch that is on shows its knob at the trailing end over the fill colour; one that is
        // off at the leading end over the off colour.
        const QPointF knobOn(2 + 14 + 7, 14);
        const QPointF knobOff(2 + 2 + 7, 14);
        EXPECT_TRUE(near(image.pixelColor(g.in(g.on, knobOn)), RZColor::surface.resolve(dark)));
        EXPECT_TRUE(near(image.pixelColor(g.in(g.on, knobOff)), RZColor::fill.resolve(dark)));
        EXPECT_TRUE(near(image.pixelColor(g.in(g.off, knobOff)), RZColor::surface.resolve(dark)));
        EXPECT_TRUE(near(image.pixelColor(g.in(g.off, knobOn)), RZColor::switchOff.resolve(dark)));
        // The disabled switch is on, at half opacity over the box.
        EXPECT_TRUE(near(image.pixelColor(g.in(g.disabled, knobOff)),
                         over(RZColor::fill.resolve(dark), 0.5, RZColor::surface.resolve(dark))));
        // The selected navigation row: accent at 16 % over the sidebar.
        const QPoint selectedRow(12, 54 + 3);
        EXPECT_TRUE(near(image.pixelColor(selectedRow),
                         over(RZColor::accent.resolve(dark), 0.16, RZColor::sidebar.resolve(dark))));
    }
    // The appearance changed without rebuilding the page.
    EXPECT_EQ(g.pagesBuilt, 1);

    // The narrow layout's list of sections, in a box on the page background.
    g.shell->setNarrow(true);
    test::settle();
    g.window.resize(420, 700);
    const QImage narrow = g.render(false, QStringLiteral("narrow-"));
    EXPECT_EQ(narrow.width(), 420); // not held at the wide layout's width
    const QList<RZBox*> boxes = g.shell->findChildren<RZBox*>();
    RZBox* list = nullptr;
    for (RZBox* b : boxes)
        if (b->isVisible()) list = b;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().size(), 7u);
    EXPECT_EQ(narrow.pixelColor(g.in(list, QPointF(3, list->height() / 2.0))),
              RZColor::surface.resolve(false));
    EXPECT_EQ(narrow.pixelColor(g.in(list, QPointF(-6, 10))), RZColor::background.resolve(false));
    EXPECT_EQ(g.shell->header(), nullptr); // the list screen's header is its own
    RZTheme::current() = saved;
}

} // namespace
} // namespace nembor
