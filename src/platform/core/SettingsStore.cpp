#include "platform/core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace nembor {

namespace {

SettingsStore* sharedOverride = nullptr;

// Values read back from the file come as text; compare in that form so that rewriting an
// unchanged value is not announced as a change.
bool sameStoredValue(const QVariant& a, const QVariant& b) {
    const bool aBytes = a.typeId() == QMetaType::QByteArray, bBytes = b.typeId() == QMetaType::QByteArray;
    if (aBytes || bBytes) return aBytes == bBytes && a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

std::optional<bool> boolFromText(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1")) return true;
    if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0")) return false;
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(const QString& iniPath, const QStringList& launchArguments, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)),
      arguments_(parseLaunchArguments(launchArguments)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KavrelNembor/KavrelNembor.conf");
}

SettingsStore& SettingsStore::shared() {
    if (sharedOverride) return *sharedOverride;
    static SettingsStore* store = new SettingsStore(
        defaultFilePath(), QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList{});
    return *store;
}

void SettingsStore::setShared(SettingsStore* store) {
    sharedOverride = store;
}

QHash<QString, QString> SettingsStore::parseLaunchArguments(const QStringList& arguments) {
    QHash<QString, QString> pairs;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--")) break; // the options end; only documents follow
        if (a.size() < 2 || !a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1String("--"))) continue;
        if (i + 1 >= arguments.size() || arguments.at(i + 1) == QLatin1String("--")) break;
        pairs.insert(a.mid(1), arguments.at(i + 1));
        ++i;
    }
    return pairs;
}

QString SettingsStore::filePath() const {
    return settings_->fileName();
}

std::optional<QVariant> SettingsStore::lookup(const QString& key) const {
    if (const auto it = arguments_.constFind(key); it != arguments_.constEnd()) return QVariant(*it);
    if (!settings_->contains(key)) return std::nullopt;
    return settings_->value(key);
}

bool SettingsStore::contains(const QString& key) const {
    return lookup(key).has_value();
}

std::optional<bool> SettingsStore::boolValue(const QString& key) const {
    const auto v = lookup(key);
    if (!v) return std::nullopt;
    if (v->typeId() == QMetaType::Bool) return v->toBool();
    if (v->typeId() == QMetaType::QString) return boolFromText(v->toString());
    bool ok = false;
    const int n = v->toInt(&ok);
    if (ok) return n != 0;
    return std::nullopt;
}

std::optional<double> SettingsStore::doubleValue(const QString& key) const {
    const auto v = lookup(key);
    if (!v || v->typeId() == QMetaType::QByteArray) return std::nullopt;
    bool ok = false;
    const double d =
        v->typeId() == QMetaType::QString ? v->toString().trimmed().toDouble(&ok) : v->toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

std::optional<int> SettingsStore::intValue(const QString& key) const {
    const auto v = lookup(key);
    if (!v || v->typeId() == QMetaType::QByteArray) return std::nullopt;
    bool ok = false;
    const int n = v->typeId() == QMetaType::QString ? v->toString().trimmed().toInt(&ok) : v->toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<QString> SettingsStore::textValue(const QString& key) const {
    const auto v = lookup(key);
    if (!v || v->typeId() == QMetaType::QByteArray) return std::nullopt;
    if (!v->canConvert<QString>()) return std::nullopt;
    return v->toString();
}

std::optional<QByteArray> SettingsStore::bytesValue(const QString& key) const {
    const auto v = lookup(key);
    if (!v) return std::nullopt;
    if (v->typeId() == QMetaType::QByteArray) return v->toByteArray();
    if (v->typeId() == QMetaType::QString) return v->toString().toUtf8();
    return std::nullopt;
}

void SettingsStore::store(const QString& key, const QVariant& value) {
    const bool differs = !settings_->contains(key) || !sameStoredValue(settings_->value(key), value);
    settings_->setValue(key, value);
    settings_->sync();
    if (differs) Q_EMIT changed(key);
}

void SettingsStore::setBool(const QString& key, bool value) {
    store(key, value);
}
void SettingsStore::setDouble(const QString& key, double value) {
    store(key, value);
}
void SettingsStore::setInt(const QString& key, int value) {
    store(key, value);
}
void SettingsStore::setText(const QString& key, const QString& value) {
    store(key, value);
}
void SettingsStore::setBytes(const QString& key, const QByteArray& value) {
    store(key, value);
}

void SettingsStore::remove(const QString& key) {
    const bool had = settings_->contains(key);
    settings_->remove(key);
    settings_->sync();
    if (had) Q_EMIT changed(key);
}

void SettingsStore::sync() {
    settings_->sync();
}

} // namespace nembor
