#pragma once

// The user's general choices, each under its own key of the user defaults: the appearance,
// capture sounds, the countdown, the frame rate chosen per display, what is logged while
// recording, the capture animation of guide steps and the style every new project starts from.
//
// Values are read once when the preferences are made. A setter stores the value, writes its key
// every time, and announces a change only when the value differs. reload() re-reads the stored
// values (after settings synchronisation rewrote them) and assigns only those that differ; the
// same happens for one key whenever another writer changes it in the store.
//
// Threads: main thread only.

#include "model/ProjectStyle.h"
#include "model/CaptureAnimationStyle.h"

#include "platform/core/SettingsStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace nembor {

// Turning a style into a reusable look, and the stored form of the new-project style.
namespace NewProjectStyle {

inline constexpr const char* key = "newProjectStyle";

// The style with its content reset: no wallpaper picture (a wallpaper background becomes a
// gradient), no own zooms, music, camera moments, cuts, hidden areas, texts, captions, chapters,
// callouts or logo, and an intro without its title. Everything else stays.
ProjectStyle lookOnly(const ProjectStyle& style);

// The stored new-project style, stripped with lookOnly. A style stored before "transition" or
// "animateBackground" existed takes a new project's values for them. Absent when the data is
// not a JSON object.
std::optional<ProjectStyle> decode(const QByteArray& data);

// Writes lookOnly of the style, compact JSON, under "newProjectStyle". When the style cannot be
// encoded nothing is written and the old value stays.
void save(SettingsStore& defaults, const ProjectStyle& style);

} // namespace NewProjectStyle

class Preferences : public QObject {
    Q_OBJECT

public:
    enum class Appearance { system, light, dark };

    // Sets the application's look for an appearance; the default goes through the desktop layer.
    // Shows an appearance on screen; the application installs the desktop's at start-up. Without
    // one, applying changes nothing on screen.
    using AppearanceApplier = std::function<void(Appearance)>;

    // Reads every value from the store; writes nothing and applies nothing.
    explicit Preferences(SettingsStore& defaults, AppearanceApplier applier = {}, QObject* parent = nullptr);

    // The application's preferences over the shared user defaults, made on first use.
    static Preferences& shared();
    // The applier of the shared preferences; set before they are first used.
    static void setSharedAppearanceApplier(AppearanceApplier applier);

    // "Automatic", "Light", "Dark" for the current locale.
    static QString title(Appearance appearance);

    Appearance appearance() const { return appearance_; }
    bool playSounds() const { return playSounds_; }
    std::int64_t countdown() const { return countdown_; }
    const std::map<QString, std::int64_t>& displayFrameRates() const { return displayFrameRates_; }
    bool recordTyping() const { return recordTyping_; }
    bool recordShortcuts() const { return recordShortcuts_; }
    CaptureAnimationStyle guideCaptureAnimation() const { return guideCaptureAnimation_; }
    const ProjectStyle& newProjectStyle() const { return newProjectStyle_; }

    // A new appearance is also applied at once.
    void setAppearance(Appearance value);
    void setPlaySounds(bool value);
    void setCountdown(std::int64_t value);
    void setDisplayFrameRates(const std::map<QString, std::int64_t>& value);
    void setRecordTyping(bool value);
    void setRecordShortcuts(bool value);
    void setGuideCaptureAnimation(CaptureAnimationStyle value);
    void setNewProjectStyle(const ProjectStyle& value);
    // Changes fields of the new-project style in place, then stores the whole style.
    void changeNewProjectStyle(const std::function<void(ProjectStyle&)>& change);

    // Sets the application's look from the appearance: automatic follows the desktop.
    void applyAppearance();
    // Re-reads every key but "displayFrameRates" and assigns the values that differ.
    void reload();

    // The rate to record the display at: its stored rate (or the display's default) brought to
    // the highest choice not above it, or the lowest choice; the stored rate when there are none.
    std::int64_t displayFrameRate(const QString& displayKey, const std::vector<std::int64_t>& choices) const;
    // Stores the choice for the display (announced even when unchanged) and writes the whole map.
    void setDisplayFrameRate(std::int64_t rate, const QString& displayKey);

Q_SIGNALS:
    void appearanceChanged();
    void playSoundsChanged();
    void countdownChanged();
    void displayFrameRatesChanged();
    void recordTypingChanged();
    void recordShortcutsChanged();
    void guideCaptureAnimationChanged();
    void newProjectStyleChanged();

private:
    Appearance readAppearance() const;
    bool readPlaySounds() const;
    std::int64_t readCountdown() const;
    std::map<QString, std::int64_t> readDisplayFrameRates() const;
    bool readRecordTyping() const;
    bool readRecordShortcuts() const;
    ProjectStyle readNewProjectStyle() const;
    CaptureAnimationStyle readGuideCaptureAnimation() const;
    // Re-reads one key as reload() does; false for a key this record does not re-read.
    bool reloadKey(const QString& key);
    void storeChanged(const QString& key);

    SettingsStore& defaults_;
    AppearanceApplier applier_;
    bool writing_ = false; // our own write is under way: the store's signal is ours

    Appearance appearance_ = Appearance::system;
    bool playSounds_ = true;
    std::int64_t countdown_ = 3;
    std::map<QString, std::int64_t> displayFrameRates_;
    bool recordTyping_ = false;
    bool recordShortcuts_ = false;
    CaptureAnimationStyle guideCaptureAnimation_ = CaptureAnimationStyle::standard;
    ProjectStyle newProjectStyle_;
};

constexpr auto jsonCases(std::type_identity<Preferences::Appearance>) {
    using A = Preferences::Appearance;
    return std::array{//: Appearance: follow the system
                      JsonCase<A>{A::system, "system", QT_TRANSLATE_NOOP("Preferences", "Automatic")},
                      //: Appearance: always light
                      JsonCase<A>{A::light, "light", QT_TRANSLATE_NOOP("Preferences", "Light")},
                      //: Appearance: always dark
                      JsonCase<A>{A::dark, "dark", QT_TRANSLATE_NOOP("Preferences", "Dark")}};
}

} // namespace nembor
