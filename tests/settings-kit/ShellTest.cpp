#include "KitTestSupport.h"

#include "settings-kit/RZAttentionDot.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZFooterViews.h"
#include "settings-kit/RZHeader.h"
#include "settings-kit/RZListRow.h"
#include "settings-kit/RZNavRow.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZShell.h"
#include "settings-kit/RZSidebar.h"
#include "settings-kit/RZText.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

namespace nembor {
namespace {

RZFooter sampleFooter() {
    RZFooter footer;
    footer.linkTitle = QStringLiteral("Support the maker");
    footer.linkURL = QUrl(QStringLiteral("https://example.org/#coffee"));
    footer.appName = QStringLiteral("Nembor");
    footer.version = QStringLiteral("1.0 (1)");
    return footer;
}

std::vector<RZSection> sampleSections() {
    return {{QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gearshape"), std::nullopt},
            {QStringLiteral("recording"), QStringLiteral("Recording"), QStringLiteral("record.circle"),
             std::nullopt},
            {QStringLiteral("about"), QStringLiteral("About"), QStringLiteral("info.circle"), std::nullopt}};
}

// A shell in a window with a probe, its selection in `selected`, counting the pages it builds.
struct ShellFixture {
    RZProbe probe;
    QWidget window;
    QString selected = QStringLiteral("general");
    std::vector<QString> builtPages;
    int closes = 0;
    RZShell* shell;

    explicit ShellFixture(RZChrome chrome = RZChrome::window,
                          std::vector<RZSection> sections = sampleSections()) {
        RZProbe::place(&window, &probe);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        shell = new RZShell(
            std::move(sections), RZBinding<QString>::over(selected), chrome, QStringLiteral("Close"),
            QStringLiteral("Settings"), sampleFooter(), [this] { ++closes; },
            [this](const RZSection& s) {
                builtPages.push_back(s.id);
                return new QLabel(QStringLiteral("Page of ") + s.title);
            },
            [](const RZSection&) -> QWidget* { return nullptr; });
        layout->addWidget(shell);
    }
    std::vector<QRectF> frames(const char* name) const {
        return probe.framesNamed(QString::fromLatin1(name));
    }
    QRectF frame(const char* name) const {
        return probe.frameNamed(QString::fromLatin1(name)).value_or(QRectF());
    }
};

// A measurer with fixed widths per text that also checks the face each text is measured in.
struct FakeMeasure {
    std::map<QString, qreal> widths;
    std::map<QString, std::pair<qreal, int>> faces; // text -> point size in kit points, weight

    qreal operator()(const QString& text, const QFont& font) {
        faces[text] = {font.pointSizeF() * 96.0 / 72.0, int(font.weight())};
        const auto it = widths.find(text);
        return it == widths.end() ? 0 : it->second;
    }
};

struct WidthCase {
    const char* what;
    std::vector<std::pair<QString, qreal>> titles;
    QStringList flagged;
    qreal link;
    qreal name;
    qreal version;
    qreal expected;
};

TEST(ShellSidebarWidth, FollowsTheFormulaWithMeasuredTexts) {
    const WidthCase cases[] = {
        {"the minimum wins", {{"General", 100}, {"Sound", 60}}, {}, 80, 60, 40, 200},
        {"a flagged title widens the column",
         {{"Permissions", 150}, {"Sound", 60}},
         {"Permissions"},
         80,
         60,
         40,
         225},
        {"a fractional maximum is raised", {{"General", 100}}, {}, 142.2, 60, 40, 201},
        {"no sections: the footer decides", {}, {}, 200, 60, 40, 258},
        {"no sections, small footer: the minimum", {}, {}, 10, 10, 10, 200},
        {"the application line decides", {{"General", 20}}, {}, 10, 150, 60.5, 275},
    };
    for (const WidthCase& c : cases) {
        FakeMeasure measure;
        QStringList titles;
        for (const auto& [title, width] : c.titles) {
            measure.widths[title] = width;
            titles << title;
        }
        RZFooter footer = sampleFooter();
        measure.widths[footer.linkTitle] = c.link;
        measure.widths[footer.appName] = c.name;
        measure.widths[footer.version] = c.version;
        auto shared = std::make_shared<FakeMeasure>(measure);
        const qreal width =
            RZShell::sidebarWidth(titles, footer, c.flagged,
                                  [shared](const QString& t, const QFont& f) { return (*shared)(t, f); });
        EXPECT_EQ(width, c.expected) << c.what;
        for (const QString& title : titles)
            EXPECT_EQ(shared->faces[title], std::make_pair(14.0, int(QFont::DemiBold)));
        EXPECT_EQ(shared->faces[footer.linkTitle], std::make_pair(12.0, int(QFont::Normal)));
        EXPECT_EQ(shared->faces[footer.appName], std::make_pair(11.0, int(QFont::Normal)));
    }
}

TEST(ShellWide, SidebarDividerHeaderAndPageSitWhereTheyShould) {
    ShellFixture f;
    test::showAt(&f.window, 760, 500);
    const qreal width = f.shell->sidebarWidth();
    EXPECT_EQ(f.frame("sidebar"), QRectF(0, 0, width - 1, 500));
    const QRectF page = f.frame("page");
    EXPECT_EQ(page.left(), width); // after the 1 pt divider
    EXPECT_EQ(page.top(), 52);     // under the window-chrome header

    const std::vector<QRectF> nav = f.frames("nav");
    ASSERT_EQ(nav.size(), 3u);
    EXPECT_EQ(nav[0].top(), 54);
    EXPECT_EQ(nav[0].left(), 8);
    EXPECT_EQ(nav[0].right(), width - 1 - 8);
    EXPECT_EQ(nav[0].height(), 32);
    EXPECT_EQ(nav[1].top() - nav[0].bottom(), 2);

    EXPECT_EQ(f.shell->header()->height(), 52);
    EXPECT_EQ(f.frame("title").left(), width + 20);
    EXPECT_EQ(f.frame("close").right(), 760 - 14);
    EXPECT_EQ(f.shell->header()->closeButton()->toolTip(), QStringLiteral("Close"));
    f.shell->header()->closeButton()->click();
    EXPECT_EQ(f.closes, 1);
    // The footer sits at the bottom of the sidebar, the support link over the application line.
    EXPECT_LT(f.frame("coffee").top(), 500 - 30);
    EXPECT_EQ(f.frame("coffee").width(), width - 1);
}

TEST(ShellWide, PanelChromeMovesTheRowsUpAndInsetsTheHeader) {
    ShellFixture f(RZChrome::panel);
    test::showAt(&f.window, 760, 500);
    EXPECT_EQ(f.frames("nav").at(0).top(), 14);
    EXPECT_EQ(f.shell->header()->height(), 51);
    const QRectF close = f.frame("close");
    EXPECT_NEAR(close.top(), 12 + (31 - close.height()) / 2, 0.5);
}

TEST(ShellWide, TheSelectionDrivesHeaderAndPageAndOnlyTheSelectedPageIsBuilt) {
    ShellFixture f;
    test::showAt(&f.window, 760, 500);
    EXPECT_EQ(f.builtPages, std::vector<QString>{QStringLiteral("general")});
    f.shell->sidebar()->rows().at(2)->click();
    test::settle();
    EXPECT_EQ(f.selected, QStringLiteral("about"));
    EXPECT_EQ(f.shell->header()->titleLabel()->text(), QStringLiteral("About"));
    EXPECT_EQ(static_cast<QLabel*>(f.shell->page())->text(), QStringLiteral("Page of About"));
    EXPECT_TRUE(f.shell->sidebar()->rows().at(2)->isSelected());
    EXPECT_FALSE(f.shell->sidebar()->rows().at(0)->isSelected());
    EXPECT_EQ(f.builtPages.back(), QStringLiteral("about"));

    // The host changes the selection: the page follows at once.
    f.selected = QStringLiteral("recording");
    f.shell->reload();
    EXPECT_EQ(f.shell->header()->titleLabel()->text(), QStringLiteral("Recording"));
    EXPECT_TRUE(f.shell->sidebar()->rows().at(1)->isSelected());
    for (const QString& id : f.builtPages)
        EXPECT_NE(id, QString()) << "built for no section";
}

TEST(ShellSidebar, KeysMoveTheSelectionWithoutWrapping) {
    const std::vector<QString> ids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    struct Case {
        int key;
        QString current;
        bool handled;
        std::optional<std::size_t> select;
    } cases[] = {
        {Qt::Key_Down, QStringLiteral("a"), true, 1},
        {Qt::Key_Down, QStringLiteral("c"), true, std::nullopt},
        {Qt::Key_Up, QStringLiteral("a"), true, std::nullopt},
        {Qt::Key_Up, QStringLiteral("c"), true, 1},
        {Qt::Key_Home, QStringLiteral("c"), true, 0},
        {Qt::Key_End, QStringLiteral("a"), true, 2},
        {Qt::Key_Up, QStringLiteral("gone"), true, std::nullopt},
        {Qt::Key_Left, QStringLiteral("b"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        const RZSidebar::KeyResult r = RZSidebar::keyResult(c.key, ids, c.current);
        EXPECT_EQ(r.handled, c.handled) << c.key << c.current.toStdString();
        EXPECT_EQ(r.select, c.select) << c.key << c.current.toStdString();
    }
    // Home and End count as handled even with no sections, and change nothing.
    EXPECT_TRUE(RZSidebar::keyResult(Qt::Key_Home, {}, QString()).handled);
    EXPECT_FALSE(RZSidebar::keyResult(Qt::Key_End, {}, QString()).select);
}

TEST(ShellSidebar, KeysReachTheListAndRewriteTheBinding) {
    ShellFixture f;
    test::showAt(&f.window, 760, 500);
    QScrollArea* list = f.shell->sidebar()->list();
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
        test::settle();
        return event.isAccepted();
    };
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(f.selected, QStringLiteral("general"));
    press(Qt::Key_Down);
    EXPECT_EQ(f.selected, QStringLiteral("recording"));
    EXPECT_EQ(f.shell->header()->titleLabel()->text(), QStringLiteral("Recording"));
    press(Qt::Key_End);
    EXPECT_EQ(f.selected, QStringLiteral("about"));
    press(Qt::Key_Down);
    EXPECT_EQ(f.selected, QStringLiteral("about"));
    press(Qt::Key_Home);
    EXPECT_EQ(f.selected, QStringLiteral("general"));
    EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus);
}

TEST(ShellNarrow, OpensOnTheListThenAPageWithABackControl) {
    ShellFixture f; // window chrome, yet the narrow headers use panel insets
    f.shell->setNarrow(true);
    test::showAt(&f.window, 420, 600);
    EXPECT_TRUE(f.shell->showsList());
    EXPECT_EQ(f.frames("listRow").size(), 3u);
    EXPECT_TRUE(f.builtPages.empty());
    EXPECT_GE(f.frames("listRow").at(0).height(), 48);
    EXPECT_EQ(f.frames("listRow").at(0).left(), 16 + 12); // the box's inset plus its row padding

    // The host changes the selection while the list shows: the list stays.
    f.selected = QStringLiteral("about");
    f.shell->reload();
    EXPECT_TRUE(f.shell->showsList());

    // Choosing the row of the section that is already selected still opens its page.
    const QList<RZListRow*> rows = f.shell->findChildren<RZListRow*>();
    ASSERT_EQ(rows.size(), 3);
    RZListRow* aboutRow = nullptr;
    for (RZListRow* r : rows)
        if (r->text() == QStringLiteral("About")) aboutRow = r;
    ASSERT_NE(aboutRow, nullptr);
    aboutRow->click();
    test::settle();
    EXPECT_FALSE(f.shell->showsList());
    EXPECT_EQ(f.builtPages, std::vector<QString>{QStringLiteral("about")});
    RZHeader* header = f.shell->header();
    EXPECT_EQ(header->height(), 51);
    ASSERT_NE(header->backButton(), nullptr);
    EXPECT_EQ(header->backButton()->geometry().left(), 12);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("About"));

    static_cast<QAbstractButton*>(header->backButton())->click();
    test::settle();
    EXPECT_TRUE(f.shell->showsList());
    EXPECT_EQ(f.selected, QStringLiteral("about"));

    // Back to wide keeps the selection.
    f.shell->setNarrow(false);
    test::settle();
    EXPECT_EQ(f.shell->header()->titleLabel()->text(), QStringLiteral("About"));
}

TEST(ShellHeader, TitleStartsTwentyInAndIsNeverCut) {
    const QString longTitle = QStringLiteral("A very long page title that keeps on going and going");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header =
        new RZHeader(longTitle, RZChrome::window, QStringLiteral("Close"), nullptr, std::nullopt, nullptr);
    layout->addWidget(header);
    layout->addStretch(1);
    test::showAt(&window, 200, 120);
    EXPECT_EQ(header->titleLabel()->x(), 20);
    const int natural =
        int(std::ceil(QFontMetricsF(rzSystemFont(17, QFont::DemiBold)).horizontalAdvance(longTitle)));
    EXPECT_GE(header->titleLabel()->width(), natural);
    // The header asks for room for the whole title, the 12 pt space and the close button.
    EXPECT_GE(header->minimumSizeHint().width(),
              20 + natural + 8 + 12 + 8 + header->closeButton()->width() + 14 - 1);
}

TEST(ShellAttention, TextsReachTheTooltipTheAccessibilityValueAndTheProbe) {
    std::vector<RZSection> sections = sampleSections();
    sections[0].attention = RZAttention{QStringLiteral("Needs access"), std::nullopt};
    sections[1].attention = RZAttention{std::nullopt, QStringLiteral("Permission missing")};
    sections[2].attention = RZAttention{};
    ShellFixture f(RZChrome::window, sections);
    test::showAt(&f.window, 760, 500);

    const auto& rows = f.shell->sidebar()->rows();
    ASSERT_NE(rows[0]->dot(), nullptr);
    EXPECT_EQ(rows[0]->dot()->toolTip(), QStringLiteral("Needs access"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[0])->text(QAccessible::Value),
              QStringLiteral("Needs access"));
    EXPECT_TRUE(rows[1]->dot()->toolTip().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[1])->text(QAccessible::Value),
              QStringLiteral("Permission missing"));
    ASSERT_NE(rows[2]->dot(), nullptr); // both texts absent: still a dot, no value
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rows[2])->text(QAccessible::Value).isEmpty());

    EXPECT_EQ(f.probe.textsNamed(QStringLiteral("attentionHelp")),
              std::vector<QString>{QStringLiteral("Needs access")});
    std::vector<QString> spoken = f.probe.textsNamed(QStringLiteral("attentionAccessibility"));
    std::sort(spoken.begin(), spoken.end());
    EXPECT_EQ(spoken,
              (std::vector<QString>{QStringLiteral("Needs access"), QStringLiteral("Permission missing")}));
    // The dot stands 6 pt after the title, 7 pt across.
    const QRectF dot = f.frames("attention").at(0);
    EXPECT_EQ(dot.size(), QSizeF(7, 7));
    const QRect title = rows[0]->titleLabel()->geometry();
    EXPECT_EQ(dot.left() - rows[0]->mapTo(f.shell, title.topRight()).x() - 1, 6);
    EXPECT_EQ(RZAttention{} == RZAttention{}, true);
    EXPECT_FALSE(
        (RZAttention{QStringLiteral("a"), std::nullopt} == RZAttention{std::nullopt, QStringLiteral("a")}));
}

TEST(ShellAttention, AFlaggedSectionWidensTheSidebar) {
    ShellFixture f;
    test::showAt(&f.window, 760, 500);
    std::vector<RZSection> sections = sampleSections();
    sections[1].title = QStringLiteral("A section with a rather long title");
    f.shell->setSections(sections);
    test::settle();
    const qreal plain = f.shell->sidebarWidth();
    sections[1].attention = RZAttention{};
    f.shell->setSections(sections);
    test::settle();
    EXPECT_EQ(f.shell->sidebarWidth(), plain + 13);
    EXPECT_EQ(f.shell->sidebar()->width(), int(plain + 13) - 1);
}

TEST(ShellNavRow, SelectedFillWinsOverHover) {
    RZNavRow row(sampleSections()[0], false, nullptr);
    row.setPalette(test::appearancePalette(false));
    EXPECT_EQ(row.fillColor().alpha(), 0);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&row, &enter);
    EXPECT_EQ(row.fillColor(), test::rgb(0xECECF0));
    row.setSelected(true);
    QColor expected = RZColor::accent.resolve(false);
    expected.setAlphaF(0.16);
    EXPECT_EQ(row.fillColor(), expected);
    EXPECT_EQ(row.titleLabel()->font().weight(), QFont::DemiBold);
}

TEST(ShellNavRow, ALongTitleIsCutWithAnEllipsisInItsRow) {
    RZSection section = sampleSections()[0];
    section.title = QStringLiteral("A section title far too long for any sidebar at all");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new RZNavRow(section, false, nullptr);
    layout->addWidget(row);
    test::showAt(&window, 180, 60);
    EXPECT_EQ(row->height(), 32);
    EXPECT_LE(row->width(), 180);
    EXPECT_LT(row->titleLabel()->width(),
              QFontMetricsF(row->titleLabel()->font()).horizontalAdvance(section.title));
}

TEST(ShellFooter, TheApplicationIconFollowsTheAppearance) {
    std::vector<bool> asked;
    RZFooter footer = sampleFooter();
    footer.appIcon = [&](bool dark) {
        asked.push_back(dark);
        QPixmap p(16, 16);
        p.fill(dark ? Qt::black : Qt::white);
        return p;
    };
    RZAppLine line(footer, 11);
    line.setPalette(test::appearancePalette(false));
    line.resize(line.sizeHint());
    (void)line.grab();
    ASSERT_FALSE(asked.empty());
    EXPECT_FALSE(asked.back());
    line.setPalette(test::appearancePalette(true));
    (void)line.grab();
    EXPECT_TRUE(asked.back());
    EXPECT_EQ(line.height(), 6 + 16 + 12);
}

TEST(ShellFooter, TheSupportLinkIsNeverCutAndTakesClicksInsideItsInset) {
    RZCoffeeLink link(sampleFooter(), 12);
    const qreal titleWidth = QFontMetricsF(rzSystemFont(12)).horizontalAdvance(sampleFooter().linkTitle);
    EXPECT_GE(link.sizeHint().width(), titleWidth + 54);
    EXPECT_EQ(link.sizeHint().height(), 30);
    link.resize(300, 30);
    EXPECT_EQ(link.linkRect().left(), 8);
    EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.org/#coffee"));
    EXPECT_EQ(link.accessibleName(), sampleFooter().linkTitle);
}

} // namespace
} // namespace nembor
