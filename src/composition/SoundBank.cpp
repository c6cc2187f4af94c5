#include "composition/SoundBank.h"

#include "composition/SoundSchedule.h"
#include "model/SoundEvent.h"
#include "platform/core/AppEnvironment.h"
#include "platform/core/Files.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/SettingsKeys.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace nembor {

namespace {

QString customSoundKey(SoundBank::Group group) {
    return QStringLiteral("customSound.") + SoundBank::rawValue(group);
}

QString folderOfGroup(SoundBank::Group group) {
    return group == SoundBank::Group::click ? folderName(SoundBank::currentClickSound())
                                            : folderName(SoundBank::currentTypingSound());
}

} // namespace

SoundBank::Group SoundBank::group(Kind kind) {
    return kind == Kind::click ? Group::click : Group::typing;
}

QString SoundBank::rawValue(Group group) {
    return QString::fromLatin1(jsonText(group));
}
QString SoundBank::rawValue(Kind kind) {
    return QString::fromLatin1(jsonText(kind));
}

ClickSound SoundBank::currentClickSound() {
    const auto raw = SettingsStore::shared().textValue(QString::fromLatin1(SettingsKey::clickSound));
    return raw ? clickSoundNamed(*raw).value_or(ClickSound::classic) : ClickSound::classic;
}

TypingSound SoundBank::currentTypingSound() {
    const auto raw = SettingsStore::shared().textValue(QString::fromLatin1(SettingsKey::typingSound));
    return raw ? typingSoundNamed(*raw).value_or(TypingSound::mechanical) : TypingSound::mechanical;
}

std::span<const double> SoundBank::pitchRatios(Kind kind) {
    return SoundVariant::pitchRatios(kind);
}
int SoundBank::variantCount(Kind kind) {
    return SoundVariant::count(kind);
}
double SoundBank::loudnessTarget(Kind kind) {
    return SoundVariant::loudnessTarget(kind);
}
double SoundBank::variantGain(int variant) {
    return SoundVariant::gain(variant);
}

std::vector<SoundEvent> SoundBank::makeEvents(const PointerLog& log, const EditMap& edits, bool clicks,
                                              bool typing) {
    return SoundSchedule::makeEvents(log, edits, clicks, typing, signature());
}

std::vector<std::vector<SoundEvent>> SoundBank::lanes(std::span<const SoundEvent> events, int count) {
    return SoundSchedule::lanes(events, count);
}

QString SoundBank::signature() {
    QString s = QStringLiteral("v%1-%2-%3")
                    .arg(cacheVersion)
                    .arg(nembor::rawValue(currentClickSound()), nembor::rawValue(currentTypingSound()));
    for (Group g : {Group::click, Group::typing}) {
        const auto own = customSoundURL(g);
        s += QLatin1Char('-') + (own ? QFileInfo(*own).fileName() : QStringLiteral("built-in"));
    }
    return s;
}

QString SoundBank::cacheFolder() {
    return SoundVariantCache::folder();
}

QString SoundBank::customFolder() {
    const QString folder = QDir(applicationDataFolder()).filePath(QStringLiteral("Sounds"));
    QDir().mkpath(folder);
    return folder;
}

QStringList SoundBank::sourceFiles(const QString& setFolder) {
    const QString resources = resourcesFolder();
    if (resources.isEmpty() || !isPlainFileName(setFolder)) return {};
    const QDir dir(QDir(resources).filePath(QStringLiteral("Sounds/") + setFolder));
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files))
        if (QFileInfo(name).suffix() == QLatin1String("caf")) names.append(name);
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

std::optional<QString> SoundBank::customSoundURL(Group group) {
    const auto name = SettingsStore::shared().textValue(customSoundKey(group));
    if (!name || !isPlainFileName(*name)) return std::nullopt;
    const QString path = QDir(customFolder()).filePath(*name);
    if (!QFileInfo::exists(path)) return std::nullopt;
    return path;
}

std::optional<QString> SoundBank::customSoundName(Group group) {
    if (!customSoundURL(group)) return std::nullopt;
    return SettingsStore::shared().textValue(customSoundKey(group) + QStringLiteral(".name"));
}

std::expected<QString, SoundBank::Error> SoundBank::variantURL(Kind kind, int variant,
                                                               const std::optional<QString>& setFolder) {
    QStringList sources;
    QString prefix;
    if (setFolder) {
        sources = sourceFiles(*setFolder);
        prefix = *setFolder;
    } else if (const auto own = customSoundURL(group(kind))) {
        sources = {*own};
        prefix = QStringLiteral("custom-") + QFileInfo(*own).completeBaseName();
    } else {
        prefix = folderOfGroup(group(kind));
        sources = sourceFiles(prefix);
    }
    return SoundVariantCache::file(prefix, sources, kind, variant);
}

std::optional<std::vector<float>> SoundBank::variantSamples(Kind kind, int variant) {
    const auto url = variantURL(kind, variant);
    if (!url) return std::nullopt;
    return SoundVariantCache::samples(*url);
}

std::expected<std::vector<float>, SoundBank::Error> SoundBank::makeVariant(const QStringList& sources,
                                                                           Kind kind, int variant) {
    return SoundVariant::make(sources, kind, variant);
}

std::vector<float> SoundBank::makeVariant(std::span<const float> interleaved, int channels, double sampleRate,
                                          Kind kind, int variant) {
    return SoundVariant::make(interleaved, channels, sampleRate, kind, variant);
}

double SoundBank::loudness(std::span<const float> samples) {
    return SoundVariant::loudness(samples);
}

std::expected<void, SoundBank::Error> SoundBank::writeVariant(std::span<const float> samples,
                                                              const QString& target) {
    return SoundVariantCache::write(samples, target);
}

void SoundBank::removeVariants(const QString& ownSoundFile) {
    SoundVariantCache::removeWithPrefix(QStringLiteral("custom-") +
                                        QFileInfo(ownSoundFile).completeBaseName());
}

std::expected<void, SoundBank::Error> SoundBank::importCustomSound(const QString& file, Group g) {
    auto variant = makeVariant(QStringList{file}, g == Group::click ? Kind::click : Kind::key, 0);
    if (!variant) return std::unexpected(variant.error());
    if (variant->empty())
        return std::unexpected(Error{Error::Code::readCorruptFile,
                                     //: A chosen sound file holds no usable sound.
                                     QCoreApplication::translate("SoundBank", "The file holds no sound.")});
    const QString suffix = QFileInfo(file).suffix();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') +
                         (suffix.isEmpty() ? QStringLiteral("audio") : suffix);
    const QString copy = QDir(customFolder()).filePath(name);
    if (!QFile::copy(file, copy))
        return std::unexpected(Error{Error::Code::writeUnknown,
                                     //: A chosen sound file could not be copied; %1 is its name.
                                     QCoreApplication::translate("SoundBank", "%1 could not be copied.")
                                         .arg(QFileInfo(file).fileName())});
    if (const auto previous = customSoundURL(g)) {
        QFile::remove(*previous);
        removeVariants(*previous);
    }
    SettingsStore& defaults = SettingsStore::shared();
    defaults.setText(customSoundKey(g), name);
    defaults.setText(customSoundKey(g) + QStringLiteral(".name"), QFileInfo(file).fileName());
    return {};
}

void SoundBank::removeCustomSound(Group g) {
    if (const auto own = customSoundURL(g)) {
        QFile::remove(*own);
        removeVariants(*own);
    }
    SettingsStore& defaults = SettingsStore::shared();
    defaults.remove(customSoundKey(g));
    defaults.remove(customSoundKey(g) + QStringLiteral(".name"));
}

} // namespace nembor
