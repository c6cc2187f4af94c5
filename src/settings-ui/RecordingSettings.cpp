#include "settings-ui/RecordingSettings.h"

#include "model/Preferences.h"
#include "platform/camera/CameraCapture.h"
#include "platform/core/SettingsKeys.h"
#include "platform/core/SettingsStore.h"
#include "settings-kit/RZBox.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

const char* const permissionComment =
    "Settings > Permissions: privacy permission, named as in System Settings > Privacy & Security";

} // namespace

QString RecordingSettings::frameRateTitle(std::int64_t rate) {
    return localized("%1 fps", "Settings > Recording: a frame rate").arg(rate);
}

bool RecordingSettings::showsInputNotice(bool recordTyping, bool recordShortcuts, bool inputMonitoring,
                                         bool requested) {
    return (recordTyping || recordShortcuts) && !inputMonitoring && requested;
}

RecordingSettings::RecordingSettings(const SettingsContext& context, std::function<bool()> inputMonitoring,
                                     QWidget* parent)
    : RZPage(parent), context_(context), inputMonitoring_(std::move(inputMonitoring)) {
    Preferences& preferences = context_.models.preferences;
    const RecordingSwitches& switches = context_.hooks.recording;

    video_ = new RZGroup(
        localized("Video"), nullptr,
        RZGroup::footerText(localized(
            "Each display records at its own frame rate, up to how fast it refreshes, such as 120 fps "
            "on a 120 Hz display. Higher rates make scrolling and animations smoother and files "
            "larger. YouTube and social platforms play up to 60 fps; Custom exports can use the "
            "recording's rate.")));
    countdown_ =
        menuPicker(localized("Countdown"),
                   {{localized("Off"), 0}, {localized("3 seconds"), 3}, {localized("5 seconds"), 5}},
                   [&preferences](const QVariant& value) { preferences.setCountdown(value.toInt()); });
    video_->addRow(new RZRow(localized("Countdown"), std::nullopt, countdown_));
    addWidget(video_);
    buildDisplays();

    auto* cameraGroup = new RZGroup(
        localized("Camera", permissionComment), nullptr,
        RZGroup::footerText(
            localized("The camera is recorded next to the screen. In the editor it becomes a bubble you can "
                      "move, resize and reshape at any time, and it stays put while the screen zooms.")));
    cameraSwitch_ = new RZToggleRow(localized("Record the camera"), std::nullopt);
    connect(cameraSwitch_, &RZToggleRow::toggled, this, [this](bool on) {
        if (context_.hooks.recording.camera.set) context_.hooks.recording.camera(on);
        refresh();
    });
    std::vector<std::pair<QString, QVariant>> cameras{{localized("Automatic"), QString()}};
    const std::vector<CameraDevice> found = listCameras();
    for (const CameraDevice& device : found)
        cameras.emplace_back(device.name, device.uniqueId);
    camera_ = menuPicker(localized("Camera", permissionComment), cameras, [this](const QVariant& value) {
        if (!context_.hooks.recording.cameraDeviceID.set) return;
        const QString id = value.toString();
        context_.hooks.recording.cameraDeviceID(id.isEmpty() ? std::nullopt : std::optional(id));
        refresh();
    });
    // Without any camera "Automatic" finds none: the row says so.
    cameraRow_ = new RZRow(localized("Camera", permissionComment),
                           found.empty() ? std::optional(localized("No camera found on this computer."))
                                         : std::nullopt,
                           camera_);
    cameraGroup->addRow(cameraSwitch_);
    cameraGroup->addRow(cameraRow_);
    addWidget(cameraGroup);

    auto* audio = new RZGroup(
        localized("Audio"), nullptr,
        RZGroup::footerText(localized("Also switched on the home window before each recording. Computer "
                                      "audio is everything this computer plays, except Nembor's own "
                                      "sounds; each gets its own volume in the editor.")));
    systemAudio_ = new RZToggleRow(localized("Record computer audio"), std::nullopt);
    microphone_ = new RZToggleRow(localized("Record the microphone"), std::nullopt);
    connect(systemAudio_, &RZToggleRow::toggled, this, [this](bool on) {
        if (context_.hooks.recording.systemAudio.set) context_.hooks.recording.systemAudio(on);
        refresh();
    });
    connect(microphone_, &RZToggleRow::toggled, this, [this](bool on) {
        if (context_.hooks.recording.microphone.set) context_.hooks.recording.microphone(on);
        refresh();
    });
    audio->addRow(systemAudio_);
    audio->addRow(microphone_);
    addWidget(audio);

    auto* keyboard = new RZGroup(
        localized("Keyboard"), nullptr,
        RZGroup::footerText(
            localized("For typing sounds, Nembor notes only when you press a key and whether it is a letter, "
                      "space, return or delete, never what you type. For the shortcut overlay, it notes "
                      "combinations with Super or Control, such as Ctrl+C, never letters typed without them. "
                      "Only while it records a video; guides never use either.")));
    typing_ = new RZToggleRow(localized("Record typing for keyboard sounds"), std::nullopt);
    shortcuts_ = new RZToggleRow(localized("Record keyboard shortcuts"), std::nullopt);
    connect(typing_, &RZToggleRow::toggled, this, [this, &preferences](bool on) {
        preferences.setRecordTyping(on);
        requestInputMonitoring(on);
    });
    connect(shortcuts_, &RZToggleRow::toggled, this, [this, &preferences](bool on) {
        preferences.setRecordShortcuts(on);
        requestInputMonitoring(on);
    });
    notice_ = new QWidget;
    auto* noticeLayout = new QVBoxLayout(notice_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(8);
    noticeLayout->addWidget(
        RZText::secondary(localized("Input Monitoring is off for Kavrel Nembor: this X server offers no "
                                    "XInput2. It applies after a restart."),
                          13));
    noticeLayout->addWidget(lineOf({nullptr, pageButton(localized("Restart"), context_.hooks.relaunchApp)}));
    auto* noticeRow = new RZFreeRow(notice_);
    keyboard->addRow(typing_);
    keyboard->addRow(shortcuts_);
    keyboard->addRow(noticeRow);
    addWidget(keyboard);

    auto* closing = RZText::secondary(
        localized("Nembor records your screen at its full sharpness, without the cursor. It notes "
                  "where the cursor moves and where you click, and draws a smoother cursor and "
                  "the zooms in the editor."),
        12.5);
    closing->setContentsMargins(2, 0, 2, 0);
    addWidget(closing);

    for (auto signal : {&Preferences::countdownChanged, &Preferences::recordTypingChanged,
                        &Preferences::recordShortcutsChanged, &Preferences::displayFrameRatesChanged})
        connect(&preferences, signal, this, &RecordingSettings::refresh);
    if (switches.observe) switches.observe(this, [this] { refresh(); });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &RecordingSettings::buildDisplays);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &RecordingSettings::buildDisplays);
    refresh();
}

void RecordingSettings::buildDisplays() {
    for (RZRow* row : displayRows_) {
        video_->box()->removeRow(row);
        row->deleteLater();
    }
    displayRows_.clear();
    displayMenus_.clear();
    displays_ = context_.hooks.recording.displays ? context_.hooks.recording.displays()
                                                  : std::vector<RecordingDisplay>{};
    Preferences& preferences = context_.models.preferences;
    int index = 0;
    for (const RecordingDisplay& display : displays_) {
        std::vector<std::pair<QString, QVariant>> rates;
        for (std::int64_t rate : display.choices)
            rates.emplace_back(frameRateTitle(rate), qint64(rate));
        const QString key = display.key;
        auto* menu = menuPicker(display.name, rates, [&preferences, key](const QVariant& value) {
            preferences.setDisplayFrameRate(value.toLongLong(), key);
        });
        selectValue(menu, qint64(preferences.displayFrameRate(key, display.choices)));
        auto* row = new RZRow(display.name, std::nullopt, menu);
        video_->box()->insertRow(index++, row);
        displayRows_.push_back(row);
        displayMenus_.push_back(menu);
    }
}

void RecordingSettings::refresh() {
    Preferences& preferences = context_.models.preferences;
    const RecordingSwitches& switches = context_.hooks.recording;
    selectValue(countdown_, int(preferences.countdown()));
    for (std::size_t i = 0; i < displays_.size() && i < displayMenus_.size(); ++i)
        selectValue(displayMenus_[i],
                    qint64(preferences.displayFrameRate(displays_[i].key, displays_[i].choices)));
    const bool camera = switches.camera.get && switches.camera();
    cameraSwitch_->setOn(camera);
    cameraRow_->setEnabled(camera);
    selectValue(camera_,
                switches.cameraDeviceID.get ? switches.cameraDeviceID().value_or(QString()) : QString());
    systemAudio_->setOn(switches.systemAudio.get && switches.systemAudio());
    microphone_->setOn(switches.microphone.get && switches.microphone());
    typing_->setOn(preferences.recordTyping());
    shortcuts_->setOn(preferences.recordShortcuts());
    notice_->parentWidget()->setVisible(showsInputNotice(
        preferences.recordTyping(), preferences.recordShortcuts(), inputMonitoring_ && inputMonitoring_(),
        context_.models.defaults.boolValue(QString::fromLatin1(SettingsKey::inputMonitoringRequested),
                                           false)));
}

void RecordingSettings::requestInputMonitoring(bool on) {
    if (on && !(inputMonitoring_ && inputMonitoring_())) {
        const QString key = QString::fromLatin1(SettingsKey::inputMonitoringRequested);
        // An X server grants input monitoring to every client or to none: there is nobody to ask,
        // so the request is only noted, and the notice takes over from here.
        if (!context_.models.defaults.boolValue(key, false)) context_.models.defaults.setBool(key, true);
    }
    refresh();
}

} // namespace nembor
