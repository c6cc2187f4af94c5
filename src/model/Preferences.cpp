#include "model/Preferences.h"

#include "model/RecordingDisplay.h"
#include "platform/core/SettingsKeys.h"

#include <QCoreApplication>

#include <limits>

namespace nembor {

namespace {

const QString appearanceKey = QString::fromLatin1(SettingsKey::appearance);
const QString playSoundsKey = QString::fromLatin1(SettingsKey::playSounds);
const QString countdownKey = QString::fromLatin1(SettingsKey::countdown);
const QString displayFrameRatesKey = QString::fromLatin1(SettingsKey::displayFrameRates);
const QString recordTypingKey = QString::fromLatin1(SettingsKey::recordTyping);
const QString recordShortcutsKey = QString::fromLatin1(SettingsKey::recordShortcuts);
const QString guideCaptureAnimationKey = QString::fromLatin1(SettingsKey::guideCaptureAnimation);
const QString newProjectStyleKey = QString::fromLatin1(NewProjectStyle::key);

Preferences::AppearanceApplier& sharedApplier() {
    static Preferences::AppearanceApplier applier;
    return applier;
}

// The integer a stored number stands for, or nothing for a value that is not a whole number.
std::optional<std::int64_t> wholeNumber(const QJsonValue& v) {
    auto n = decodeJson<std::int64_t>(v);
    if (!n) return std::nullopt;
    return *n;
}

} // namespace

// New-project style.

ProjectStyle NewProjectStyle::lookOnly(const ProjectStyle& style) {
    ProjectStyle s = style;
    if (s.backgroundKind == BackgroundKind::wallpaper) s.backgroundKind = BackgroundKind::gradient;
    s.wallpaper.reset();
    s.zooms.reset();
    s.music.reset();
    s.cameraMoments.clear();
    s.edits = EditList{};
    s.blurs.clear();
    s.texts.clear();
    s.captions.clear();
    s.chapters.clear();
    s.intro.title.clear();
    s.callouts.clear();
    s.logo.reset();
    return s;
}

std::optional<ProjectStyle> NewProjectStyle::decode(const QByteArray& data) {
    const auto json = parseJson(data);
    if (!json) return std::nullopt;
    auto style = decodeJson<ProjectStyle>(*json);
    if (!style) return std::nullopt;
    // Data stored before these keys existed takes a new project's values, not an old project's.
    // The two keys read again on their own: when either holds something unreadable, both count
    // as absent.
    const JsonObjectReader saved(*json);
    const bool transitionReads =
        !saved.has("transition") || decodeJson<CutTransition>(saved.raw("transition"));
    const bool animateReads = !saved.has("animateBackground") || saved.raw("animateBackground").isBool();
    const bool savedReads = transitionReads && animateReads;
    const ProjectStyle defaults;
    if (!savedReads || !saved.has("transition")) style->transition = defaults.transition;
    if (!savedReads || !saved.has("animateBackground")) style->animateBackground = defaults.animateBackground;
    return lookOnly(*style);
}

void NewProjectStyle::save(SettingsStore& defaults, const ProjectStyle& style) {
    const auto bytes = encodeStyleJson(lookOnly(style), JsonForm::compact);
    if (!bytes) return;
    defaults.setBytes(newProjectStyleKey, *bytes);
}

// Preferences.

Preferences::Preferences(SettingsStore& defaults, AppearanceApplier applier, QObject* parent)
    : QObject(parent), defaults_(defaults), applier_(std::move(applier)) {
    appearance_ = readAppearance();
    playSounds_ = readPlaySounds();
    countdown_ = readCountdown();
    displayFrameRates_ = readDisplayFrameRates();
    recordTyping_ = readRecordTyping();
    recordShortcuts_ = readRecordShortcuts();
    newProjectStyle_ = readNewProjectStyle();
    guideCaptureAnimation_ = readGuideCaptureAnimation();
    // The store has no system-wide change notification: follow its own signal for writes made by
    // others (settings synchronisation).
    connect(&defaults_, &SettingsStore::changed, this, &Preferences::storeChanged);
}

Preferences& Preferences::shared() {
    static Preferences* preferences = new Preferences(SettingsStore::shared(), sharedApplier());
    return *preferences;
}

QString Preferences::title(Appearance appearance) {
    return caseTitle(appearance, "Preferences");
}

Preferences::Appearance Preferences::readAppearance() const {
    const QString text = defaults_.textValue(appearanceKey).value_or(QString());
    if (text == QLatin1String("light")) return Appearance::light;
    if (text == QLatin1String("dark")) return Appearance::dark;
    return Appearance::system;
}

bool Preferences::readPlaySounds() const {
    return defaults_.boolValue(playSoundsKey).value_or(true);
}

std::int64_t Preferences::readCountdown() const {
    return defaults_.intValue(countdownKey).value_or(3);
}

std::map<QString, std::int64_t> Preferences::readDisplayFrameRates() const {
    const auto data = defaults_.bytesValue(displayFrameRatesKey);
    if (!data) return {};
    const auto json = parseJson(*data);
    if (!json || !json->isObject()) return {};
    std::map<QString, std::int64_t> rates;
    const QJsonObject object = json->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto rate = wholeNumber(it.value());
        if (!rate) return {}; // one value that is not a whole number empties the map
        rates.emplace(it.key(), *rate);
    }
    return rates;
}

bool Preferences::readRecordTyping() const {
    return defaults_.boolValue(recordTypingKey).value_or(false);
}

bool Preferences::readRecordShortcuts() const {
    return defaults_.boolValue(recordShortcutsKey).value_or(false);
}

ProjectStyle Preferences::readNewProjectStyle() const {
    const auto data = defaults_.bytesValue(newProjectStyleKey);
    if (!data) return ProjectStyle{};
    return NewProjectStyle::decode(*data).value_or(ProjectStyle{});
}

CaptureAnimationStyle Preferences::readGuideCaptureAnimation() const {
    const auto text = defaults_.textValue(guideCaptureAnimationKey);
    if (!text) return CaptureAnimationStyle::standard;
    return jsonCaseNamed<CaptureAnimationStyle>(*text).value_or(CaptureAnimationStyle::standard);
}

// Setters: write every time, announce only a change.

void Preferences::setAppearance(Appearance value) {
    const bool differs = value != appearance_;
    appearance_ = value;
    writing_ = true;
    defaults_.setText(appearanceKey, QString::fromLatin1(jsonText(value)));
    writing_ = false;
    applyAppearance();
    if (differs) Q_EMIT appearanceChanged();
}

void Preferences::setPlaySounds(bool value) {
    const bool differs = value != playSounds_;
    playSounds_ = value;
    writing_ = true;
    defaults_.setBool(playSoundsKey, value);
    writing_ = false;
    if (differs) Q_EMIT playSoundsChanged();
}

void Preferences::setCountdown(std::int64_t value) {
    const bool differs = value != countdown_;
    countdown_ = value;
    writing_ = true;
    // The store keeps ints; a countdown beyond them is no real value.
    defaults_.setInt(countdownKey, int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                                std::numeric_limits<int>::max())));
    writing_ = false;
    if (differs) Q_EMIT countdownChanged();
}

void Preferences::setDisplayFrameRates(const std::map<QString, std::int64_t>& value) {
    const bool differs = value != displayFrameRates_;
    displayFrameRates_ = value;
    QJsonObject object;
    for (const auto& [key, rate] : value)
        object.insert(key, qint64(rate));
    writing_ = true;
    defaults_.setBytes(displayFrameRatesKey, compactJsonBytes(object));
    writing_ = false;
    if (differs) Q_EMIT displayFrameRatesChanged();
}

void Preferences::setRecordTyping(bool value) {
    const bool differs = value != recordTyping_;
    recordTyping_ = value;
    writing_ = true;
    defaults_.setBool(recordTypingKey, value);
    writing_ = false;
    if (differs) Q_EMIT recordTypingChanged();
}

void Preferences::setRecordShortcuts(bool value) {
    const bool differs = value != recordShortcuts_;
    recordShortcuts_ = value;
    writing_ = true;
    defaults_.setBool(recordShortcutsKey, value);
    writing_ = false;
    if (differs) Q_EMIT recordShortcutsChanged();
}

void Preferences::setGuideCaptureAnimation(CaptureAnimationStyle value) {
    const bool differs = value != guideCaptureAnimation_;
    guideCaptureAnimation_ = value;
    writing_ = true;
    defaults_.setText(guideCaptureAnimationKey, QString::fromLatin1(jsonText(value)));
    writing_ = false;
    if (differs) Q_EMIT guideCaptureAnimationChanged();
}

void Preferences::setNewProjectStyle(const ProjectStyle& value) {
    const bool differs = !(value == newProjectStyle_);
    newProjectStyle_ = value;
    writing_ = true;
    NewProjectStyle::save(defaults_, value);
    writing_ = false;
    if (differs) Q_EMIT newProjectStyleChanged();
}

void Preferences::changeNewProjectStyle(const std::function<void(ProjectStyle&)>& change) {
    ProjectStyle style = newProjectStyle_;
    change(style);
    setNewProjectStyle(style);
}

void Preferences::setSharedAppearanceApplier(AppearanceApplier applier) {
    sharedApplier() = std::move(applier);
}

void Preferences::applyAppearance() {
    if (applier_) applier_(appearance_);
}

bool Preferences::reloadKey(const QString& key) {
    if (key == appearanceKey) {
        if (const auto v = readAppearance(); v != appearance_) setAppearance(v);
    } else if (key == playSoundsKey) {
        if (const bool v = readPlaySounds(); v != playSounds_) setPlaySounds(v);
    } else if (key == countdownKey) {
        if (const auto v = readCountdown(); v != countdown_) setCountdown(v);
    } else if (key == recordTypingKey) {
        if (const bool v = readRecordTyping(); v != recordTyping_) setRecordTyping(v);
    } else if (key == recordShortcutsKey) {
        if (const bool v = readRecordShortcuts(); v != recordShortcuts_) setRecordShortcuts(v);
    } else if (key == newProjectStyleKey) {
        if (const auto v = readNewProjectStyle(); !(v == newProjectStyle_)) setNewProjectStyle(v);
    } else if (key == guideCaptureAnimationKey) {
        if (const auto v = readGuideCaptureAnimation(); v != guideCaptureAnimation_)
            setGuideCaptureAnimation(v);
    } else {
        return false;
    }
    return true;
}

void Preferences::reload() {
    for (const QString& key : {appearanceKey, playSoundsKey, countdownKey, recordTypingKey,
                               recordShortcutsKey, newProjectStyleKey, guideCaptureAnimationKey})
        reloadKey(key);
}

void Preferences::storeChanged(const QString& key) {
    if (writing_) return;
    reloadKey(key);
}

std::int64_t Preferences::displayFrameRate(const QString& displayKey,
                                           const std::vector<std::int64_t>& choices) const {
    const auto it = displayFrameRates_.find(displayKey);
    const std::int64_t stored =
        it != displayFrameRates_.end() ? it->second : RecordingDisplay::defaultRate(choices);
    if (choices.empty()) return stored;
    for (auto c = choices.rbegin(); c != choices.rend(); ++c)
        if (*c <= stored) return *c;
    return choices.front();
}

void Preferences::setDisplayFrameRate(std::int64_t rate, const QString& displayKey) {
    displayFrameRates_[displayKey] = rate;
    Q_EMIT displayFrameRatesChanged();
    QJsonObject object;
    for (const auto& [key, value] : displayFrameRates_)
        object.insert(key, qint64(value));
    writing_ = true;
    defaults_.setBytes(displayFrameRatesKey, compactJsonBytes(object));
    writing_ = false;
}

} // namespace nembor
