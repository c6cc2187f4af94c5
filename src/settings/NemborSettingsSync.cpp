#include "settings/NemborSettingsSync.h"

#include "model/BrandKit.h"
#include "model/CaptureAnimationStyle.h"
#include "model/ClickSound.h"
#include "model/LookLibrary.h"
#include "model/Preferences.h"
#include "model/RGBA.h"
#include "model/TypingSound.h"
#include "platform/core/AppEnvironment.h"
#include "platform/core/SettingsKeys.h"

#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace nembor::NemborSettingsSync {

namespace {

Reloaders& installedReloaders() {
    static Reloaders reloaders;
    return reloaders;
}

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

template <class E> QStringList caseTexts() {
    QStringList texts;
    for (const auto& c : jsonCases(std::type_identity<E>{}))
        texts << QString::fromLatin1(c.text);
    return texts;
}

SyncedSetting switchEntry(SettingsStore& defaults, const char* syncKey, const char* key, bool fallback) {
    const QString storeKey = text(key);
    return {text(syncKey), SyncedSetting::Scope::shared,
            [&defaults, storeKey, fallback]() -> std::optional<QJsonValue> {
                return QJsonValue(defaults.boolValue(storeKey, fallback));
            },
            [&defaults, storeKey](const QJsonValue& value) {
                if (value.isBool()) defaults.setBool(storeKey, value.toBool());
            }};
}

SyncedSetting wholeChoiceEntry(SettingsStore& defaults, const char* syncKey, const char* key, int fallback,
                               std::vector<int> allowed) {
    const QString storeKey = text(key);
    return {text(syncKey), SyncedSetting::Scope::shared,
            [&defaults, storeKey, fallback]() -> std::optional<QJsonValue> {
                return QJsonValue(defaults.intValue(storeKey, fallback));
            },
            [&defaults, storeKey, allowed](const QJsonValue& value) {
                if (!value.isDouble()) return;
                const double number = value.toDouble();
                if (!std::isfinite(number) || std::trunc(number) != number) return;
                for (const int choice : allowed)
                    if (number == choice) defaults.setInt(storeKey, choice);
            }};
}

SyncedSetting textChoiceEntry(SettingsStore& defaults, const char* syncKey, const char* key,
                              const char* fallback, QStringList allowed) {
    const QString storeKey = text(key);
    const QString fallbackText = text(fallback);
    return {text(syncKey), SyncedSetting::Scope::shared,
            [&defaults, storeKey, fallbackText, allowed]() -> std::optional<QJsonValue> {
                const auto stored = defaults.textValue(storeKey);
                return QJsonValue(stored && allowed.contains(*stored) ? *stored : fallbackText);
            },
            [&defaults, storeKey, allowed](const QJsonValue& value) {
                if (value.isString() && allowed.contains(value.toString()))
                    defaults.setText(storeKey, value.toString());
            }};
}

// Free text. Empty text removes the key when removesOnEmpty, else it is ignored; text over the cap
// and text the check refuses are ignored.
SyncedSetting textEntry(SettingsStore& defaults, const char* syncKey, const char* key,
                        const QString& fallback, bool removesOnEmpty,
                        std::function<bool(const QString&)> check = {}) {
    const QString storeKey = text(key);
    return {text(syncKey), SyncedSetting::Scope::shared,
            [&defaults, storeKey, fallback]() -> std::optional<QJsonValue> {
                return QJsonValue(defaults.textValue(storeKey).value_or(fallback));
            },
            [&defaults, storeKey, removesOnEmpty, check](const QJsonValue& value) {
                if (!value.isString()) return;
                const QString given = value.toString();
                if (given.isEmpty()) {
                    if (removesOnEmpty) defaults.remove(storeKey);
                    return;
                }
                if (given.size() > maximumTextLength || (check && !check(given))) return;
                defaults.setText(storeKey, given);
            }};
}

SyncedSetting brandColorEntry(SettingsStore& defaults) {
    const QString storeKey = QString::fromLatin1(SettingsKey::brandColor);
    return {QStringLiteral("brand.color"), SyncedSetting::Scope::shared,
            [&defaults, storeKey]() -> std::optional<QJsonValue> {
                const auto data = defaults.bytesValue(storeKey);
                if (!data) return QJsonValue(QString());
                const auto color = decodeJsonBytes<RGBA>(*data);
                return QJsonValue(color ? hexColor(*color) : QString());
            },
            [&defaults, storeKey](const QJsonValue& value) {
                if (!value.isString()) return;
                if (value.toString().isEmpty()) {
                    defaults.remove(storeKey);
                    return;
                }
                if (const auto color = parseHexColor(value.toString()))
                    defaults.setBytes(storeKey, compactJsonBytes(toJson(*color)));
            }};
}

// The current locale as a language tag ("en-US"); "en-US" for the C locale.
QString currentLanguageTag() {
    QString name = QLocale::system().name();
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return isLanguageTag(name) && name != QLatin1String("C") ? name : QStringLiteral("en-US");
}

} // namespace

void setReloaders(Reloaders reloaders) {
    installedReloaders() = std::move(reloaders);
}

bool isLanguageTag(const QString& tag) {
    // The well-formed shapes of BCP 47: language (with extended subtags), script, region,
    // variants, extensions and a private-use part; or a private-use tag alone.
    static const QRegularExpression langtag(QStringLiteral(
        R"(^(?:[A-Za-z]{2,3}(?:-[A-Za-z]{3}){0,3}|[A-Za-z]{4,8})(?:-[A-Za-z]{4})?(?:-(?:[A-Za-z]{2}|[0-9]{3}))?)"
        R"((?:-(?:[A-Za-z0-9]{5,8}|[0-9][A-Za-z0-9]{3}))*(?:-[0-9A-WY-Za-wy-z](?:-[A-Za-z0-9]{2,8})+)*)"
        R"((?:-[Xx](?:-[A-Za-z0-9]{1,8})+)?$)"));
    static const QRegularExpression privateUse(QStringLiteral(R"(^[Xx](?:-[A-Za-z0-9]{1,8})+$)"));
    if (tag.isEmpty() || tag.size() > 64) return false;
    return langtag.match(tag).hasMatch() || privateUse.match(tag).hasMatch();
}

std::vector<SyncedSetting> syncedSettings(SettingsStore& defaults) {
    std::vector<SyncedSetting> table;
    table.reserve(21 + newProjectProperties().size());
    table.push_back(textChoiceEntry(defaults, "appearance", SettingsKey::appearance, "system",
                                    caseTexts<Preferences::Appearance>()));
    table.push_back(switchEntry(defaults, "sounds.recording_start_stop", SettingsKey::playSounds, true));
    table.push_back(wholeChoiceEntry(defaults, "recording.countdown", SettingsKey::countdown, 3, {0, 3, 5}));
    table.push_back(switchEntry(defaults, "recording.camera", SettingsKey::recordCamera, false));
    table.push_back(switchEntry(defaults, "recording.computer_audio", SettingsKey::recordSystemAudio, false));
    table.push_back(switchEntry(defaults, "recording.microphone", SettingsKey::recordMicrophone, false));
    table.push_back(switchEntry(defaults, "recording.typing", SettingsKey::recordTyping, false));
    table.push_back(switchEntry(defaults, "recording.shortcuts", SettingsKey::recordShortcuts, false));
    table.push_back(switchEntry(defaults, "guide.camera", SettingsKey::guideRecordCamera, false));
    table.push_back(
        switchEntry(defaults, "guide.computer_audio", SettingsKey::guideRecordSystemAudio, false));
    table.push_back(switchEntry(defaults, "guide.microphone", SettingsKey::guideRecordMicrophone, false));
    table.push_back(switchEntry(defaults, "guide.steps_on_click", SettingsKey::guideStepsOnClick, true));
    // The stored texts of the guide export format (its type lives in a library above this one).
    table.push_back(
        textChoiceEntry(defaults, "guide.export_format", "guideExportFormat", "pdf",
                        {QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("markdown")}));
    table.push_back(textChoiceEntry(defaults, "guide.capture_animation", SettingsKey::guideCaptureAnimation,
                                    "standard", caseTexts<CaptureAnimationStyle>()));
    table.push_back(textEntry(defaults, "editor.caption_language", "captionLanguage", currentLanguageTag(),
                              false, isLanguageTag));
    table.push_back(textChoiceEntry(defaults, "sounds.click", SettingsKey::clickSound, "classic",
                                    caseTexts<ClickSound>()));
    table.push_back(textChoiceEntry(defaults, "sounds.typing", SettingsKey::typingSound, "mechanical",
                                    caseTexts<TypingSound>()));
    table.push_back(switchEntry(defaults, "updates.check_automatically", SettingsKey::checkForUpdates, true));
    table.push_back(brandColorEntry(defaults));
    table.push_back(textEntry(defaults, "brand.font", SettingsKey::brandFont, QString(), true));
    table.push_back(savedLooksSetting(defaults));
    for (auto& entry : newProjectSettings(defaults))
        table.push_back(std::move(entry));
    return table;
}

void reloadAfterApply() {
    Preferences::shared().reload();
    const Reloaders& reloaders = installedReloaders();
    if (reloaders.recordingController) reloaders.recordingController();
    if (reloaders.soundLibrary) reloaders.soundLibrary();
    BrandKit::shared().reload();
    LookLibrary::shared().load();
    if (reloaders.updateSwitch) reloaders.updateSwitch();
}

void configure(SettingsSync& engine, SettingsStore& defaults, std::function<void()> onApply) {
    engine.configure(text(appID), text(appName), syncedSettings(defaults), std::move(onApply));
    engine.setFolder(engine.restoreFolder());
    engine.resetSnapshots();
    std::vector<QMetaObject::Connection> observers;
    observers.push_back(QObject::connect(&defaults, &SettingsStore::changed, &engine,
                                         [&engine] { engine.noteLocalChange(); }));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        observers.push_back(QObject::connect(app, &QGuiApplication::applicationStateChanged, &engine,
                                             [&engine](Qt::ApplicationState state) {
                                                 if (state == Qt::ApplicationActive) engine.pull();
                                             }));
    }
    engine.setObservers(std::move(observers));
}

void start() {
    if (isRunningTests()) return;
    SettingsSync& engine = SettingsSync::shared();
    configure(engine, engine.defaults(), reloadAfterApply);
    engine.start();
}

} // namespace nembor::NemborSettingsSync
