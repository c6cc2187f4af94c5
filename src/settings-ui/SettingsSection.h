#pragma once

// The nine sections of the Settings window, in sidebar order, with their titles and symbols, and
// the section that is selected in this run (SettingsNavigation). Callers name a section to open
// the window at its page.
//
// Threads: main thread only.

#include "settings-kit/RZShellTypes.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace nembor {

enum class SettingsSection {
    general,
    recording,
    animation,
    newProjects,
    brand,
    sounds,
    storage,
    permissions,
    about
};

inline constexpr std::array allSettingsSections{
    SettingsSection::general,     SettingsSection::recording,   SettingsSection::animation,
    SettingsSection::newProjects, SettingsSection::brand,       SettingsSection::sounds,
    SettingsSection::storage,     SettingsSection::permissions, SettingsSection::about};

// The section's identity in the shell ("general", "newProjects", ...).
QString sectionID(SettingsSection section);
std::optional<SettingsSection> sectionFromID(const QString& id);
QString sectionTitle(SettingsSection section);
QString sectionSymbol(SettingsSection section);
// The orange dot's request: only Permissions, and only while screen recording is denied.
std::optional<RZAttention> sectionAttention(SettingsSection section, bool screenRecordingDenied);
RZSection shellSection(SettingsSection section, bool screenRecordingDenied);

// The selected section, for this run only (every launch starts at General).
class SettingsNavigation : public QObject {
    Q_OBJECT
public:
    static SettingsNavigation& shared();

    SettingsSection section() const { return section_; }
    // Announced only when it differs.
    void setSection(SettingsSection section);

Q_SIGNALS:
    void sectionChanged();

private:
    SettingsSection section_ = SettingsSection::general;
};

} // namespace nembor
