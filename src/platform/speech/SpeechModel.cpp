#include "platform/speech/SpeechModel.h"

#include "platform/speech/SpeechLocale.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace nembor {

namespace {

// The first entry of the folder that passes the test, in name order; empty when none does.
template <class F> QString firstEntry(const QDir& dir, QDir::Filters filters, F&& test) {
    for (const QFileInfo& entry : dir.entryInfoList(filters, QDir::Name))
        if (test(entry)) return entry.absoluteFilePath();
    return {};
}

std::optional<SpeechModel> modelIn(const QDir& dir) {
    const SpeechLocale locale = SpeechLocale::fromIdentifier(dir.dirName());
    if (locale.language.isEmpty()) return std::nullopt;
    SpeechModel model;
    model.identifier = locale.identifier();
    model.acousticModel = firstEntry(dir, QDir::Dirs | QDir::NoDotAndDotDot, [](const QFileInfo& entry) {
        return QFileInfo(QDir(entry.absoluteFilePath()).filePath(QStringLiteral("mdef"))).isFile();
    });
    model.dictionary = firstEntry(dir, QDir::Files, [](const QFileInfo& entry) {
        return entry.fileName().endsWith(QLatin1String(".dict"));
    });
    // The phone model ("-phone.lm.bin") recognises sounds, not words.
    model.languageModel = firstEntry(dir, QDir::Files, [](const QFileInfo& entry) {
        const QString name = entry.fileName();
        return !name.contains(QLatin1String("-phone")) &&
               (name.endsWith(QLatin1String(".lm.bin")) || name.endsWith(QLatin1String(".lm")) ||
                name.endsWith(QLatin1String(".lm.DMP")));
    });
    if (model.acousticModel.isEmpty() || model.dictionary.isEmpty() || model.languageModel.isEmpty())
        return std::nullopt;
    return model;
}

} // namespace

QString SpeechModel::defaultFolder() {
    return QStringLiteral("/usr/share/pocketsphinx/model");
}

std::vector<SpeechModel> SpeechModel::installed(const QString& folder) {
    std::vector<SpeechModel> models;
    const QDir root(folder);
    for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (auto model = modelIn(QDir(entry.absoluteFilePath()))) models.push_back(std::move(*model));
    std::stable_sort(models.begin(), models.end(),
                     [](const SpeechModel& a, const SpeechModel& b) { return a.identifier < b.identifier; });
    return models;
}

} // namespace nembor
