// The settings pages' rules as tables: value texts in the interface locale, permission states per
// probe result, row states, the preview's frame size, the sidebar width and the counter texts.

#include "settings-ui/AnimationSettings.h"
#include "settings-ui/BrandSettings.h"
#include "settings-ui/RecordingSettings.h"
#include "settings-ui/ReviewView.h"
#include "settings-ui/PermissionSettingsView.h"
#include "settings-ui/SettingsPermissions.h"
#include "settings-ui/SettingsSection.h"
#include "settings-ui/SettingsWindowController.h"
#include "settings-ui/SliderRow.h"
#include "settings-ui/UpdateSettingsSection.h"
#include "settings-kit/RZStyle.h"
#include "support/PulseServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

TEST(SliderRowRules, ValueTextFollowsFactorFormatAndLocale) {
    struct Case {
        double value;
        double factor;
        const char* format;
        QLocale locale;
        const char* expected;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {0.1, 500, "%.0f%%", english, "50%"},
        {0.2, 500, "%.0f%%", english, "100%"},
        {1.5, 1, "%.1fx", english, "1.5x"},
        {1.5, 1, "%.1fx", german, "1,5x"},
        {1.2, 1, "%.1fx", english, "1.2x"},
        {0.3, 500, "%.0f%%", english, "150%"}, // outside its range: unclamped
        {12.0, 1000, "%.0f", german, "12000"}, // no group separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(sliderValueText(c.value, c.factor, QString::fromLatin1(c.format), c.locale),
                  QString::fromLatin1(c.expected))
            << c.format << " " << c.value;
}

TEST(SettingsPermissionsRules, StatesFollowTheProbes) {
    using A = PermissionAuthorization;
    CapabilityProbe works;
    works.camera = CapabilityProbe::Camera::available;
    works.microphoneSource = works.xinput2 = works.speechModel = true;
    for (const auto& [permission, state] : permissionStates(works))
        EXPECT_EQ(state, A::granted);

    CapabilityProbe missing;
    missing.screenProblem = QStringLiteral("Screen recording needs an X11 session.");
    missing.camera = CapabilityProbe::Camera::noAccess;
    const PermissionStates states = permissionStates(missing);
    EXPECT_EQ(states.at(PrivacyPermission::screenRecording), A::denied);
    EXPECT_EQ(states.at(PrivacyPermission::camera), A::denied);
    EXPECT_EQ(states.at(PrivacyPermission::microphone), A::denied);
    EXPECT_EQ(states.at(PrivacyPermission::inputMonitoring), A::denied);
    EXPECT_EQ(states.at(PrivacyPermission::speechRecognition), A::denied);
    missing.camera = CapabilityProbe::Camera::none;
    EXPECT_EQ(permissionStates(missing).at(PrivacyPermission::camera), A::notDetermined);
}

TEST(SettingsPermissionsRules, RowStates) {
    using A = PermissionAuthorization;
    using R = PermissionRowState;
    using P = PrivacyPermission;
    struct Case {
        P permission;
        std::optional<A> authorization;
        bool opened;
        R expected;
    };
    const Case cases[] = {
        {P::camera, A::granted, false, R::granted},
        {P::camera, A::restricted, true, R::restricted},
        {P::camera, std::nullopt, false, R::notAsked},
        {P::camera, A::denied, true, R::off},
        {P::screenRecording, A::denied, false, R::off},
        {P::screenRecording, A::denied, true, R::restart},
        {P::inputMonitoring, A::notDetermined, true, R::restart},
        {P::screenRecording, A::granted, true, R::granted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowState(c.permission, c.authorization, c.opened), c.expected) << int(c.permission);
}

TEST(SettingsPermissionsRules, DeniedScreenPutsTheDotOnPermissions) {
    CapabilityProbe probe;
    probe.screenProblem = QStringLiteral("no X11");
    SettingsPermissions permissions([&probe] { return probe; });
    EXPECT_TRUE(SettingsPermissions::screenRecordingDenied());
    ASSERT_TRUE(sectionAttention(SettingsSection::permissions, SettingsPermissions::screenRecordingDenied()));
    EXPECT_FALSE(sectionAttention(SettingsSection::general, true));
    probe.screenProblem.reset();
    int changes = 0;
    QObject::connect(&permissions, &SettingsPermissions::changed, [&changes] { ++changes; });
    permissions.refresh();
    permissions.refresh();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(SettingsPermissions::screenRecordingDenied());
    permissions.start();
    EXPECT_TRUE(permissions.isRunning());
    permissions.stop();
    EXPECT_FALSE(permissions.isRunning());
}

// The Microphone row says what a recording will do: on a sound server whose only source is a
// virtual sink's monitor, a recording with the microphone records that source, so the row is on.
TEST(SettingsPermissionsRules, TheMicrophoneRowFollowsWhatARecordingOpens) {
    {
        test::PulseServer pulse;
        ASSERT_TRUE(pulse.start());
        const SettingsPermissions permissions;
        EXPECT_EQ(permissions.rowState(PrivacyPermission::microphone), PermissionRowState::granted);
    }
    // No sound server: a recording with the microphone cannot start.
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", QByteArray("unix:") + nowhere.filePath(QStringLiteral("native")).toUtf8());
    const SettingsPermissions permissions;
    qunsetenv("PULSE_SERVER");
    EXPECT_EQ(permissions.rowState(PrivacyPermission::microphone), PermissionRowState::off);
}

TEST(SettingsPermissionsRules, TheCameraRowSaysWhenThereIsNoCamera) {
    CapabilityProbe probe; // no camera at all
    SettingsPermissions permissions([&probe] { return probe; });
    EXPECT_EQ(permissions.rowState(PrivacyPermission::camera), PermissionRowState::noDevice);
    EXPECT_EQ(PermissionSettingsView::stateText(PermissionRowState::noDevice),
              QStringLiteral("No camera found"));
    int changes = 0;
    QObject::connect(&permissions, &SettingsPermissions::changed, [&changes] { ++changes; });
    probe.camera = CapabilityProbe::Camera::available; // one plugged in
    permissions.refresh();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(permissions.rowState(PrivacyPermission::camera), PermissionRowState::granted);
    probe.camera = CapabilityProbe::Camera::noAccess;
    permissions.refresh();
    EXPECT_EQ(permissions.rowState(PrivacyPermission::camera), PermissionRowState::off);
}

TEST(AnimationPreviewRules, FrameIsDrawnAtItsOnScreenSize) {
    EXPECT_EQ(AnimationPreviewView::pixelSize(1), QSize(352, 220));
    EXPECT_EQ(AnimationPreviewView::pixelSize(2), QSize(704, 440));
}

TEST(SettingsWindowRules, ListSidebarWidth) {
    EXPECT_EQ(SettingsWindowController::listSidebarWidth({}, {}), 160);
    EXPECT_EQ(SettingsWindowController::listSidebarWidth({QStringLiteral("x")}, {200}),
              std::ceil(66 + rzTextWidth(QStringLiteral("x"), rzSystemFont(13)) + 200 + 8));
    const QString title = QStringLiteral("General");
    EXPECT_EQ(SettingsWindowController::listSidebarWidth({title}, {}, 3),
              std::max<qreal>(160, std::ceil(78 + rzTextWidth(title, rzSystemFont(15)))));
}

TEST(SettingsTexts, CountersStatusAndRates) {
    EXPECT_EQ(ReviewView::counterText(0), QStringLiteral("0 of at least 20"));
    EXPECT_EQ(ReviewView::counterText(19), QStringLiteral("19 of at least 20"));
    EXPECT_EQ(ReviewView::counterText(20), QStringLiteral("20 of 800"));
    EXPECT_EQ(ReviewView::counterText(801), QStringLiteral("801 of 800"));
    EXPECT_EQ(UpdateSettingsSection::statusText(QString(), std::nullopt), QStringLiteral("Nembor "));
    const QDateTime checked(QDate(2025, 3, 9), QTime(14, 5), Qt::LocalTime);
    EXPECT_EQ(UpdateSettingsSection::statusText(QStringLiteral("2.3"), checked, QLocale(QLocale::German)),
              QStringLiteral("Kavrel Nembor 2.3 is up to date. Checked 14:05."));
    EXPECT_EQ(RecordingSettings::frameRateTitle(60), QStringLiteral("60 fps"));
    EXPECT_TRUE(RecordingSettings::showsInputNotice(true, false, false, true));
    EXPECT_FALSE(RecordingSettings::showsInputNotice(false, false, false, true));
    EXPECT_FALSE(RecordingSettings::showsInputNotice(true, true, true, true));
    EXPECT_FALSE(RecordingSettings::showsInputNotice(true, true, false, false));
    EXPECT_EQ(BrandSettings::offeredFamilies(
                  {QStringLiteral("b"), QStringLiteral(".Hidden"), QStringLiteral("B"), QStringLiteral("a")}),
              (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(SettingsTexts, BrandFontsAreOfferedByTheirFamilyNamesOnce) {
    // Families that several foundries make come with the foundry in brackets.
    EXPECT_EQ(
        BrandSettings::offeredFamilies({QStringLiteral("C059 [urw]"), QStringLiteral("Nimbus Sans [UKWN]"),
                                        QStringLiteral("Nimbus Sans [urw]"), QStringLiteral("DejaVu Sans"),
                                        QStringLiteral("Font [with] brackets")}),
        (QStringList{QStringLiteral("C059"), QStringLiteral("DejaVu Sans"),
                     QStringLiteral("Font [with] brackets"), QStringLiteral("Nimbus Sans")}));
}

} // namespace
} // namespace nembor
