#pragma once

// The application-wide choice of click and typing sounds: the chosen built-in sets (kept in the
// user defaults), the names of the user's own sounds, picking an own sound, and a short preview
// of a set whenever a choice changes. soundLibraryDidChange() tells every editor that the
// sounds changed so that it rebuilds its sound events.
//
// Main thread only. Previews play through Qt Multimedia on its own threads; the library only
// hands them the mixed samples and starts and stops the output. Under a test program no output
// is opened and nothing plays.

#include "composition/SoundBank.h"

#include <QBuffer>
#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAudioSink;
class QWidget;

namespace nembor {

class SoundLibrary : public QObject {
    Q_OBJECT

public:
    // One sound of a preview: which variant, and when after the preview starts.
    struct PreviewEntry {
        SoundBank::Kind kind;
        int variant;
        double time;
    };

    static SoundLibrary& shared();

    // Reads the chosen sets from the user defaults and the names of the own sounds.
    explicit SoundLibrary(QObject* parent = nullptr);
    ~SoundLibrary() override;

    const std::map<SoundBank::Group, QString>& names() const { return names_; }
    const std::optional<QString>& error() const { return error_; }
    void setError(const std::optional<QString>& error);
    ClickSound click() const { return click_; }
    TypingSound typing() const { return typing_; }
    // Choosing another set saves it, tells everyone and plays its preview.
    void setClick(ClickSound sound);
    void setTyping(TypingSound sound);

    void reloadNames();
    // Takes the sets stored in the defaults (written elsewhere) without playing a preview.
    void reloadFromDefaults();

    // Lets the user pick an audio file as the group's own sound (as a sheet on window when given).
    void chooseCustomSound(SoundBank::Group group, QWidget* window = nullptr);
    // Makes file the group's own sound; on failure sets error() and changes nothing else.
    void importCustomSound(const QString& file, SoundBank::Group group);

    void startEngine();
    void stopEngine();
    bool isEngineRunning() const;

    // The samples of a variant file (48 kHz mono), cached until the sounds change.
    std::shared_ptr<const std::vector<float>> buffer(SoundBank::Kind kind, int variant,
                                                     const std::optional<QString>& setFolder = std::nullopt);
    // Plays the group's preview pattern from the group's sounds, or from a built-in set folder.
    void preview(SoundBank::Group group, const std::optional<QString>& setFolder = std::nullopt);

    static std::span<const PreviewEntry> pattern(SoundBank::Group group);
    // The shorter pattern played while the pointer rests on a set in a menu.
    static std::span<const PreviewEntry> hoverPattern(SoundBank::Group group);
    // Plays entries from the group's sounds or a set folder, stopping whatever played before.
    void play(std::span<const PreviewEntry> entries, const std::optional<QString>& setFolder = std::nullopt);
    // The entries' sounds mixed at their times plus 0.03 s; entries without samples are skipped.
    std::vector<float> mixPattern(std::span<const PreviewEntry> entries,
                                  const std::optional<QString>& setFolder);
    // The pattern's sounds mixed at their times plus 0.03 s; entries without samples are skipped.
    std::vector<float> previewSamples(SoundBank::Group group, const std::optional<QString>& setFolder);

Q_SIGNALS:
    void namesChanged();
    void errorChanged();
    void clickChanged();
    void typingChanged();
    // The chosen sets or own sounds changed.
    void soundLibraryDidChange();

private:
    void changed(SoundBank::Group group);

    std::map<SoundBank::Group, QString> names_;
    std::optional<QString> error_;
    ClickSound click_ = ClickSound::classic;
    TypingSound typing_ = TypingSound::mechanical;
    bool isReloading_ = false;
    std::unique_ptr<QAudioSink> engine_;
    QBuffer player_;
    std::map<QString, std::shared_ptr<const std::vector<float>>> buffers_;
};

} // namespace nembor
