#include "recording/SessionJournal.h"

#include "model/ProjectLibrary.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(journalLog, "nembor.recording.journal")

namespace nembor {

namespace {

QJsonValue parsed(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isObject()) return document.object();
    if (document.isArray()) return document.array();
    return {};
}

QByteArray line(const char* key, const QJsonValue& value) {
    return QJsonDocument(QJsonObject{{QLatin1String(key), value}}).toJson(QJsonDocument::Compact) + '\n';
}

template <class T> void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

std::expected<std::unique_ptr<SessionJournal>, QString> SessionJournal::create(const QString& package) {
    auto file = std::make_unique<QFile>(QDir(package).filePath(sessionJournalFileName));
    // Unbuffered: every line goes to the system as it is written.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return std::unexpected(file->errorString());
    return std::unique_ptr<SessionJournal>(new SessionJournal(std::move(file)));
}

void SessionJournal::writeLine(const QByteArray& bytes) {
    if (file_->write(bytes) != bytes.size())
        qCWarning(journalLog) << "could not write" << file_->fileName() << file_->errorString();
}

void SessionJournal::writeProject(const Project& project) {
    writeLine(line("project", parsed(ProjectLibrary::encode(project))));
}

void SessionJournal::writeScreenStart(double time) {
    writeLine(line("screenStart", time));
}

void SessionJournal::writeCameraStart(double time) {
    writeLine(line("cameraStart", time));
}

void SessionJournal::writePauses(const std::vector<PauseTimeline::Pause>& pauses) {
    QJsonArray list;
    for (const PauseTimeline::Pause& pause : pauses)
        list.append(QJsonArray{pause.start, pause.end ? QJsonValue(*pause.end) : QJsonValue()});
    writeLine(line("pauses", list));
}

void SessionJournal::writeRecords(const PointerLog& records) {
    writeLine(line("records", parsed(records.encoded())));
}

std::optional<SessionJournal::Contents> SessionJournal::read(const QString& package) {
    QFile file(QDir(package).filePath(sessionJournalFileName));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Contents contents;
    while (!file.atEnd()) {
        const QByteArray text = file.readLine();
        if (!text.endsWith('\n')) break; // torn by the end of the session
        const QJsonObject entry = QJsonDocument::fromJson(text).object();
        if (entry.size() != 1) continue;
        const QString key = entry.begin().key();
        const QJsonValue value = entry.begin().value();
        const QByteArray json =
            value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact) : QByteArray();
        if (key == QLatin1String("project")) {
            auto project = ProjectLibrary::decode<Project>(json);
            if (project) contents.project = std::move(*project);
        } else if (key == QLatin1String("screenStart") && value.isDouble()) {
            contents.screenStart = value.toDouble();
        } else if (key == QLatin1String("cameraStart") && value.isDouble()) {
            contents.cameraStart = value.toDouble();
        } else if (key == QLatin1String("pauses") && value.isArray()) {
            contents.pauses.clear();
            for (const QJsonValue& item : value.toArray()) {
                const QJsonArray pair = item.toArray();
                if (pair.size() != 2 || !pair[0].isDouble()) continue;
                PauseTimeline::Pause pause{pair[0].toDouble(), std::nullopt};
                if (pair[1].isDouble()) pause.end = pair[1].toDouble();
                contents.pauses.push_back(pause);
            }
        } else if (key == QLatin1String("records")) {
            auto records = PointerLog::decode(json);
            if (!records) continue;
            PointerLog& all = contents.records;
            append(all.samples, records->samples);
            append(all.clicks, records->clicks);
            append(all.shapes, records->shapes);
            append(all.shapeChanges, records->shapeChanges);
            append(all.keys, records->keys);
            append(all.shortcuts, records->shortcuts);
            append(all.scrolls, records->scrolls);
        }
    }
    if (!contents.project) return std::nullopt;
    return contents;
}

} // namespace nembor
