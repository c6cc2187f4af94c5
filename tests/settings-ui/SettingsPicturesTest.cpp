// Pictures of every page of the Settings window, the update alerts and the review window in its
// states, light and dark (goldens in docs/pictures).

#include "settings-ui/SettingsFixture.h"

#include "settings-kit/RZShell.h"
#include "settings-kit/RZWindow.h"
#include "settings-ui/AnimationSettings.h"
#include "settings-ui/ReviewView.h"
#include "settings-ui/UpdateAlerts.h"
#include "support/WindowTesting.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using test::SettingsFixture;

// The application's own name, as the application sets it, in the footer and on the About page.
struct ApplicationName {
    QString before = QCoreApplication::applicationName();
    ApplicationName() { QCoreApplication::setApplicationName(QStringLiteral("kavrel-nembor")); }
    ~ApplicationName() { QCoreApplication::setApplicationName(before); }
};

TEST(SettingsWindowPictures, EveryPage) {
    ApplicationName name;
    SettingsFixture f;
    f.controller->open(SettingsSection::general);
    RZWindow* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    for (SettingsSection section : allSettingsSections) {
        SettingsNavigation::shared().setSection(section);
        if (auto* animation = qobject_cast<AnimationSettings*>(f.controller->shell()->page()))
            animation->preview()->setClock([] { return 2.2; });
        test::expectWindowPictures(window, QStringLiteral("settings-") + sectionID(section), QSize(960, 640));
    }
    window->close();
    SettingsNavigation::shared().setSection(SettingsSection::general);
}

TEST(SettingsWindowPictures, UpdateAlerts) {
    UpdateManifest manifest;
    manifest.version = QStringLiteral("2.5");
    manifest.build = 121;
    manifest.download = QUrl(QStringLiteral("https://x.test/d"));
    manifest.notes = QUrl(QStringLiteral("https://x.test/notes"));
    std::unique_ptr<QMessageBox> available(makeUpdateAlert(manifest, QStringLiteral("2.4")));
    ASSERT_TRUE(test::showAndWait(available.get()));
    test::expectWindowPictures(available.get(), QStringLiteral("update-available"), QSize(480, 200));
    manifest.critical = true;
    std::unique_ptr<QMessageBox> critical(makeUpdateAlert(manifest, QStringLiteral("2.4")));
    ASSERT_TRUE(test::showAndWait(critical.get()));
    test::expectWindowPictures(critical.get(), QStringLiteral("update-critical"), QSize(480, 200));
    manifest.critical = false;
    std::unique_ptr<QMessageBox> download(
        makeUpdateAlert(manifest, QStringLiteral("2.4"), QStringLiteral("kavrelnembor.com")));
    ASSERT_TRUE(test::showAndWait(download.get()));
    test::expectWindowPictures(download.get(), QStringLiteral("update-download"), QSize(480, 200));
    std::unique_ptr<QMessageBox> upToDate(makeUpToDateAlert(QStringLiteral("2.4")));
    ASSERT_TRUE(test::showAndWait(upToDate.get()));
    test::expectWindowPictures(upToDate.get(), QStringLiteral("update-up-to-date"), QSize(420, 160));
    std::unique_ptr<QMessageBox> failed(makeCheckFailedAlert(QStringLiteral("kavrelnembor.com")));
    ASSERT_TRUE(test::showAndWait(failed.get()));
    test::expectWindowPictures(failed.get(), QStringLiteral("update-check-failed"), QSize(420, 160));
}

TEST(ReviewWindowPictures, FormAndThanks) {
    SettingsFixture f;
    std::unique_ptr<QWidget> window(makeReviewWindow(f.reviews, QStringLiteral("kavrelnembor.com"), {}));
    ASSERT_TRUE(test::showAndWait(window.get()));
    const QSize size = window->sizeHint();
    test::expectWindowPictures(window.get(), QStringLiteral("review-empty"), size);
    f.reviews.setRating(4);
    f.reviews.setName(QStringLiteral("Ada"));
    f.reviews.setText(QStringLiteral("Clean zooms and a smooth cursor, in minutes."));
    test::expectWindowPictures(window.get(), QStringLiteral("review-filled"), size);
    f.reviews.setReviewSent(true);
    f.reviews.refreshState();
    test::expectWindowPictures(window.get(), QStringLiteral("review-thanks"), window->sizeHint());
}

} // namespace
} // namespace nembor
