#include "model/LookLibrary.h"

#include "model/Preferences.h"

namespace nembor {

namespace {

const QString looksKey = QStringLiteral("looks");

} // namespace

LookLibrary::LookLibrary(SettingsStore& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    load();
    connect(&defaults_, &SettingsStore::changed, this, &LookLibrary::storeChanged);
}

LookLibrary& LookLibrary::shared() {
    static LookLibrary* library = new LookLibrary(SettingsStore::shared());
    return *library;
}

void LookLibrary::setSaved(const std::vector<Look>& looks) {
    if (looks == saved_) return;
    saved_ = looks;
    Q_EMIT savedChanged();
}

void LookLibrary::load() {
    std::vector<Look> looks;
    if (const auto data = defaults_.bytesValue(looksKey)) {
        // One look that cannot be read costs that look only, so that the next save keeps the rest.
        if (const auto json = parseJson(*data); json && json->isArray())
            looks = JsonObjectReader::lossyListOf<Look>(json->toArray());
    }
    setSaved(looks);
}

void LookLibrary::save(const ProjectStyle& style, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    ProjectStyle lookStyle = NewProjectStyle::lookOnly(style);
    // A saved look remembers a wallpaper background kind and where the logo sits.
    lookStyle.backgroundKind = style.backgroundKind;
    lookStyle.logo = style.logo;

    std::vector<Look> looks = saved_;
    bool replaced = false;
    for (Look& look : looks) {
        if (QString::localeAwareCompare(look.name.toCaseFolded(), trimmed.toCaseFolded()) == 0) {
            look.style = lookStyle;
            replaced = true;
            break;
        }
    }
    if (!replaced) looks.push_back(Look{QUuid::createUuid(), trimmed, lookStyle});
    setSaved(looks);
    persist();
}

void LookLibrary::remove(const QUuid& id) {
    std::vector<Look> looks = saved_;
    std::erase_if(looks, [&](const Look& look) { return look.id == id; });
    saved_ = std::move(looks);
    Q_EMIT savedChanged();
    persist();
}

void LookLibrary::persist() {
    const QJsonValue json = encodeJson(saved_);
    if (!hasOnlyFiniteNumbers(json)) return;
    writing_ = true;
    defaults_.setBytes(looksKey, compactJsonBytes(json));
    writing_ = false;
}

void LookLibrary::storeChanged(const QString& key) {
    if (!writing_ && key == looksKey) load();
}

} // namespace nembor
