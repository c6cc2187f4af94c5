// The review form and "Check for Updates…" against a TLS server on 127.0.0.1 with the tests' own CA.

#include "settings-ui/SettingsFixture.h"

#include "settings-ui/ReviewView.h"
#include "settings-ui/UpdateAlerts.h"
#include "settings-ui/UpdateSettingsSection.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSpinner.h"
#include "settings-kit/RZText.h"
#include "platform/gui/Theme.h"
#include "support/WindowTesting.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <memory>

namespace nembor {
namespace {

using test::SettingsFixture;
using test::TestCertificates;
using test::TlsTestServer;

int pixelsNearColour(const QImage& picture, const QColor& color) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= 24 && std::abs(c.green() - color.green()) <= 24 &&
                std::abs(c.blue() - color.blue()) <= 24)
                ++count;
        }
    return count;
}

QMessageBox* visibleAlert() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}

TEST(ReviewWindow, NineteenCharactersAreRefusedTwentyAreSentOnce) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    server.route("/api/v1/reviews", {201, {}});
    SettingsFixture f(server.baseUrl(), server.transport());
    std::unique_ptr<QWidget> window(makeReviewWindow(f.reviews, QStringLiteral("kavrelnembor.com"), {}));
    ASSERT_TRUE(test::showAndWait(window.get()));
    auto* view = window->findChild<ReviewView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->sendButton()->isEnabled());
    EXPECT_EQ(view->counter()->text(), QStringLiteral("0 of at least 20"));

    test::click(view->stars()->star(4));
    EXPECT_EQ(f.reviews.rating(), 4);
    EXPECT_TRUE(view->stars()->star(4)->isChecked());
    EXPECT_FALSE(view->stars()->star(3)->isChecked());
    QTest::keyClicks(view->nameField(), QStringLiteral("Ada"));
    QTest::keyClicks(view->textEditor(), QStringLiteral("Clean zooms, nice!!"));
    EXPECT_EQ(view->counter()->text(), QStringLiteral("19 of at least 20"));
    EXPECT_FALSE(view->sendButton()->isEnabled());
    test::click(view->sendButton());
    QTest::keyClick(view->nameField(), Qt::Key_Return);
    EXPECT_EQ(f.reviews.state().kind, Reviews::State::Kind::writing);

    QTest::keyClicks(view->textEditor(), QStringLiteral("!"));
    EXPECT_EQ(view->counter()->text(), QStringLiteral("20 of 800"));
    ASSERT_TRUE(view->sendButton()->isEnabled());
    test::click(view->sendButton());
    EXPECT_EQ(f.reviews.state().kind, Reviews::State::Kind::sending);
    EXPECT_FALSE(view->sendButton()->isEnabled());
    QTest::keyClick(view->nameField(), Qt::Key_Return); // a second send while the first is on its way
    ASSERT_TRUE(test::waitUntil([&] { return view->showsThanks(); }, 15000));
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(f.reviews.reviewSent());
    EXPECT_EQ(reviewCommandTitle(f.reviews), QStringLiteral("Review Sent"));
    EXPECT_FALSE(reviewCommandEnabled(f.reviews));
    test::click(view->doneButton());
    EXPECT_FALSE(window->isVisible());
}

TEST(UpdateAlerts, CheckForUpdatesFindsANewerBuildAndShowsTheAlert) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    server.route("/api/v1/updates/nembor-linux",
                 {200, R"({"version":"2.5","build":121,"download":"https://x.test/d.tar.xz",)"
                       R"("file":"https://x.test/d.tar.xz","notes":"https://x.test/notes"})"});
    SettingsFixture f(server.baseUrl(), server.transport());
    f.updates.setPrompts(updateAlertPrompts(QStringLiteral("kavrelnembor.com"), [] { return true; }));
    int installs = 0;
    f.updates.setInstaller([&installs](const UpdateManifest&) { ++installs; });
    UpdateSettingsSection section(f.updates, QStringLiteral("kavrelnembor.com"), nullptr,
                                  [] { return true; });
    section.show();
    EXPECT_EQ(checkForUpdatesTitle(), QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(updateAvailableTitle(f.updates));

    checkForUpdatesNow(f.updates);
    EXPECT_FALSE(section.checkNowButton()->isEnabled());
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (alert = visibleAlert()) != nullptr; }, 15000));
    EXPECT_EQ(alert->text(), QStringLiteral("Nembor 2.5 is available"));
    QStringList buttons;
    for (QAbstractButton* button : alert->buttons())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Update")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("What’s New")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Later")));
    EXPECT_EQ(updateAvailableTitle(f.updates), QStringLiteral("Update Available: Nembor 2.5…"));
    EXPECT_TRUE(section.updateNowButton()->isVisibleTo(&section));
    EXPECT_EQ(section.lineText()->text(), QStringLiteral("Nembor 2.5 is available"));

    QTest::keyClick(alert, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !f.updates.isChecking(); }));
    EXPECT_EQ(installs, 0);
}

// Return on the shown alert, as the person presses it, runs its first button wherever the focus is. A build
// that cannot install updates itself promises no installation: its alert and the settings line offer the
// download, and Return opens it.
TEST(UpdateAlerts, ReturnRunsTheFirstButtonWhichOnlyDownloadsWhereTheBuildCannotInstall) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    server.route("/api/v1/updates/nembor-linux",
                 {200, R"({"version":"2.5","build":121,"download":"https://x.test/page",)"
                       R"("file":"https://x.test/d.tar.xz","notes":"https://x.test/notes"})"});
    for (const bool canInstall : {true, false}) {
        SCOPED_TRACE(canInstall ? "installs" : "downloads");
        SettingsFixture f(server.baseUrl(), server.transport());
        const auto installs = [canInstall] { return canInstall; };
        f.updates.setPrompts(updateAlertPrompts(QStringLiteral("kavrelnembor.com"), installs));
        int installed = 0;
        f.updates.setInstaller([&installed](const UpdateManifest&) { ++installed; });
        std::vector<QUrl> opened;
        f.updates.setOpenUrl([&opened](const QUrl& url) { opened.push_back(url); });
        UpdateSettingsSection section(f.updates, QStringLiteral("kavrelnembor.com"), nullptr, installs);

        checkForUpdatesNow(f.updates);
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (alert = visibleAlert()) != nullptr; }, 15000));
        ASSERT_TRUE(test::waitUntil(
            [&] { return QApplication::focusWidget() && alert->isAncestorOf(QApplication::focusWidget()); }));
        EXPECT_EQ(alert->informativeText().contains(u"installs it and opens again"_qs), canInstall);
        EXPECT_EQ(alert->informativeText().contains(u"download it from kavrelnembor.com"_qs), !canInstall);
        EXPECT_EQ(section.updateNowButton()->text(), canInstall ? u"Update Now"_qs : u"Download"_qs);
        // The desktop may put the focus on another button of the row first (in its order "What’s
        // New" or "Later" may lead); Tab puts it there here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), alert->defaultButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !f.updates.isChecking(); }));
        EXPECT_EQ(installed, canInstall ? 1 : 0);
        EXPECT_EQ(opened,
                  canInstall ? std::vector<QUrl>{} : std::vector<QUrl>{QUrl(u"https://x.test/d.tar.xz"_qs)});
    }
}

TEST(UpdateAlerts, ButtonsFollowTheManifest) {
    UpdateManifest plain;
    plain.version = QStringLiteral("2.5");
    plain.build = 121;
    plain.download = QUrl(QStringLiteral("https://x.test/d"));
    std::unique_ptr<QMessageBox> alert(makeUpdateAlert(plain, QString()));
    EXPECT_EQ(alert->buttons().size(), 2);
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral(
                  "You have Kavrel Nembor . The update is free: Kavrel Nembor installs it and opens again "
                  "in a moment. Your settings stay."));
    plain.critical = true;
    alert.reset(makeUpdateAlert(plain, QStringLiteral("2.4")));
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_TRUE(alert->text().endsWith(QStringLiteral(" fixes an important problem")));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("Please update now.")));
}

TEST(UpdateAlerts, AreTitledWithTheApplicationsName) {
    // The program's file name is the application object's name; the alerts name Nembor.
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("kavrel-nembor"));
    UpdateManifest manifest;
    manifest.version = QStringLiteral("2.5");
    manifest.build = 121;
    manifest.download = QUrl(QStringLiteral("https://x.test/d"));
    std::unique_ptr<QMessageBox> alerts[] = {
        std::unique_ptr<QMessageBox>(makeUpdateAlert(manifest, QStringLiteral("2.4"))),
        std::unique_ptr<QMessageBox>(makeUpToDateAlert(QStringLiteral("2.4"))),
        std::unique_ptr<QMessageBox>(makeCheckFailedAlert(QStringLiteral("kavrelnembor.com"))),
    };
    QCoreApplication::setApplicationName(before);
    for (const auto& alert : alerts)
        EXPECT_EQ(alert->windowTitle(), QStringLiteral("Nembor")) << alert->text().toStdString();
}

TEST(ReviewWindow, TheChosenStarHasNoFrameAndTheHelpIsALink) {
    SettingsFixture f;
    std::vector<QUrl> opened;
    std::unique_ptr<QWidget> window(makeReviewWindow(f.reviews, QStringLiteral("kavrelnembor.com"),
                                                     [&opened](const QUrl& url) { opened.push_back(url); }));
    for (const bool dark : {false, true}) {
        test::setAppearance(dark);
        ASSERT_TRUE(test::showAndWait(window.get()));
        auto* view = window->findChild<ReviewView*>();
        QAbstractButton* star = view->stars()->star(4);
        test::click(star);
        ASSERT_TRUE(star->isChecked());
        // Only the symbol is drawn: the button's edge shows the window behind it.
        const QImage picture =
            window->grab(QRect(star->mapTo(window.get(), QPoint(0, 0)), star->size())).toImage();
        const QColor behind = view->palette().color(QPalette::Window);
        for (int i = 0; i < picture.width(); ++i)
            for (const QPoint edge :
                 {QPoint(i, 0), QPoint(i, picture.height() - 1), QPoint(0, i % picture.height()),
                  QPoint(picture.width() - 1, i % picture.height())})
                ASSERT_EQ(picture.pixelColor(edge), behind)
                    << (dark ? "dark " : "light ") << edge.x() << "," << edge.y();
        // The filled stars take the strong accent of the appearance shown.
        EXPECT_GT(pixelsNearColour(picture, appAccentStrongColor(dark)), 40);

        QWidget* help = test::findByName(window.get(), QStringLiteral("How reviews work"));
        ASSERT_NE(help, nullptr);
        EXPECT_GT(pixelsNearColour(help->grab().toImage(), RZColor::accent.resolve(dark)), 20);
        EXPECT_EQ(help->cursor().shape(), Qt::PointingHandCursor);
        test::click(help);
    }
    EXPECT_EQ(opened, (std::vector<QUrl>(2, reviewsSupportPageURL())));
    test::setAppearance(false);
}

TEST(UpdatesSection, CheckNowShowsASpinnerWhileTheCheckRuns) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    server.route("/api/v1/updates/nembor-linux",
                 {200, R"({"version":"2.5","build":121,"download":"https://x.test/d.tar.xz",)"
                       R"("file":"https://x.test/d.tar.xz","notes":"https://x.test/notes"})"});
    SettingsFixture f(server.baseUrl(), server.transport());
    f.updates.setPrompts(updateAlertPrompts(QStringLiteral("kavrelnembor.com")));
    UpdateSettingsSection section(f.updates, QStringLiteral("kavrelnembor.com"));
    ASSERT_TRUE(test::showAndWait(&section));
    QWidget* busy = section.busyIndicator();
    EXPECT_FALSE(busy->isVisible());

    checkForUpdatesNow(f.updates);
    ASSERT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->size(), QSize(16, 16));
    // Spokes around an empty centre, drawn on the group's own surface, in both appearances.
    for (const bool dark : {true, false}) {
        test::setAppearance(dark);
        const QImage picture =
            section.grab(QRect(busy->mapTo(&section, QPoint(0, 0)), busy->size())).toImage();
        const QColor background = picture.pixelColor(0, 0);
        EXPECT_EQ(picture.pixelColor(8, 8), background) << (dark ? "dark" : "light");
        int spokes = 0;
        for (int i = 0; i < 12; ++i) {
            const double angle = i * 2 * std::numbers::pi / 12;
            const QPoint at(8 + int(std::lround(5.5 * std::sin(angle))),
                            8 - int(std::lround(5.5 * std::cos(angle))));
            if (contrastRatio(picture.pixelColor(at), background) > 1.2) ++spokes;
        }
        EXPECT_GE(spokes, 9) << (dark ? "dark" : "light");
    }
    test::setAppearance(false);

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (alert = visibleAlert()) != nullptr; }, 15000));
    QTest::keyClick(alert, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !f.updates.isChecking(); }));
    EXPECT_FALSE(busy->isVisible());
}

} // namespace
} // namespace nembor
