#include "settings-ui/SettingsSection.h"

#include <QCoreApplication>

namespace nembor {

namespace {
QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}
} // namespace

QString sectionID(SettingsSection section) {
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("general");
    case SettingsSection::recording:
        return QStringLiteral("recording");
    case SettingsSection::animation:
        return QStringLiteral("animation");
    case SettingsSection::newProjects:
        return QStringLiteral("newProjects");
    case SettingsSection::brand:
        return QStringLiteral("brand");
    case SettingsSection::sounds:
        return QStringLiteral("sounds");
    case SettingsSection::storage:
        return QStringLiteral("storage");
    case SettingsSection::permissions:
        return QStringLiteral("permissions");
    case SettingsSection::about:
        return QStringLiteral("about");
    }
    return QStringLiteral("general");
}

std::optional<SettingsSection> sectionFromID(const QString& id) {
    for (SettingsSection section : allSettingsSections)
        if (sectionID(section) == id) return section;
    return std::nullopt;
}

QString sectionTitle(SettingsSection section) {
    switch (section) {
    case SettingsSection::general:
        return localized("General", "Settings section");
    case SettingsSection::recording:
        return localized("Recording", "Settings section");
    case SettingsSection::animation:
        return localized("Animation");
    case SettingsSection::newProjects:
        return localized("New Projects", "Settings section: the look new recordings start with");
    case SettingsSection::brand:
        return localized("Brand", "Settings section: the company logo, colour and font");
    case SettingsSection::sounds:
        return localized("Sounds", "Settings section: click and typing sounds");
    case SettingsSection::storage:
        return localized("Storage", "Settings section: where projects and exports are saved");
    case SettingsSection::permissions:
        return localized("Permissions", "Settings section: the privacy permissions Nembor uses");
    case SettingsSection::about:
        return localized("About", "Settings section");
    }
    return {};
}

QString sectionSymbol(SettingsSection section) {
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("gearshape");
    case SettingsSection::recording:
        return QStringLiteral("record.circle");
    case SettingsSection::animation:
        return QStringLiteral("sparkles");
    case SettingsSection::newProjects:
        return QStringLiteral("wand.and.stars");
    case SettingsSection::brand:
        return QStringLiteral("seal");
    case SettingsSection::sounds:
        return QStringLiteral("speaker.wave.2");
    case SettingsSection::storage:
        return QStringLiteral("folder");
    case SettingsSection::permissions:
        return QStringLiteral("hand.raised");
    case SettingsSection::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

std::optional<RZAttention> sectionAttention(SettingsSection section, bool screenRecordingDenied) {
    if (section != SettingsSection::permissions || !screenRecordingDenied) return std::nullopt;
    const QString text = localized("Screen & System Audio Recording is not allowed.",
                                   "Settings sidebar: tooltip of the dot next to Permissions");
    return RZAttention{text, text};
}

RZSection shellSection(SettingsSection section, bool screenRecordingDenied) {
    return {sectionID(section), sectionTitle(section), sectionSymbol(section),
            sectionAttention(section, screenRecordingDenied)};
}

SettingsNavigation& SettingsNavigation::shared() {
    static SettingsNavigation navigation;
    return navigation;
}

void SettingsNavigation::setSection(SettingsSection section) {
    if (section_ == section) return;
    section_ = section;
    Q_EMIT sectionChanged();
}

} // namespace nembor
