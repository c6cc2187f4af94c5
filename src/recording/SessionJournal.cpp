#include "recording/SessionJournal.h"

#include "model/Guide.h"
#include "model/ProjectLibrary.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <fcntl.h>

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

// Hands each whole line of the file (without its newline) to `take`, reading no more than maxBytes
// bytes, a block at a time. A line longer than maxLineBytes is counted in `skipped` and passed over
// block by block: no more of a line than maxLineBytes is ever held. A last line without its
// newline (torn by a kill) is left out. False when reading stopped at maxBytes before the end.
bool forEachLine(QFile& file, qint64 maxLineBytes, qint64 maxBytes, int& skipped,
                 const std::function<void(const QByteArray&)>& take) {
    constexpr qint64 blockBytes = 64 * 1024;
    QByteArray block(blockBytes, Qt::Uninitialized);
    QByteArray line;
    bool overlong = false;
    for (qint64 left = maxBytes; left > 0;) {
        const qint64 got = file.read(block.data(), std::min(blockBytes, left));
        if (got <= 0) return true; // the end, or what could be read
        left -= got;
        for (qint64 from = 0; from < got;) {
            const char* start = block.constData() + from;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', std::size_t(got - from)));
            const qint64 length = newline ? newline - start : got - from;
            if (!overlong && line.size() + length > maxLineBytes) {
                overlong = true;
                line = QByteArray();
            }
            if (!overlong) line.append(start, length);
            if (!newline) break;
            if (overlong)
                ++skipped;
            else
                take(line);
            line.resize(0);
            overlong = false;
            from += length + 1;
        }
    }
    return file.atEnd();
}

} // namespace

std::expected<std::unique_ptr<SessionJournal>, QString> SessionJournal::create(const QString& package,
                                                                               qint64 room) {
    auto file = std::make_unique<QFile>(QDir(package).filePath(sessionJournalFileName));
    // Unbuffered: every line goes to the system as it is written.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return std::unexpected(file->errorString());
    std::unique_ptr<SessionJournal> journal(new SessionJournal(std::move(file), room));
    journal->keepRoom();
    return journal;
}

void SessionJournal::writeLine(const QByteArray& bytes) {
    if (file_->write(bytes) != bytes.size())
        qCWarning(journalLog) << "could not write" << file_->fileName() << file_->errorString();
    keepRoom();
}

void SessionJournal::keepRoom() {
    // Allocated without changing the file's length: appends use it before they need new room.
    // A file system that cannot keep room this way, or has none left, leaves it as it is.
    (void)::fallocate(file_->handle(), FALLOC_FL_KEEP_SIZE, file_->size(), room_);
}

void SessionJournal::writeStopped(const Stopped& stopped) {
    QJsonObject value{{QStringLiteral("reason"), stopped.reason}};
    if (stopped.noRoomIn) value.insert(QStringLiteral("noRoomIn"), *stopped.noRoomIn);
    writeLine(line("stopped", value));
}

std::optional<SessionJournal::Stopped> SessionJournal::readStopped(const QString& package) {
    QFile file(QDir(package).filePath(sessionJournalFileName));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size > stoppedStretch && !file.seek(size - stoppedStretch)) return std::nullopt;
    const QByteArray stretch = file.read(stoppedStretch);
    // Whole lines only: the first may have begun before the stretch, the last may be torn.
    const qint64 first = size > stoppedStretch ? stretch.indexOf('\n') + 1 : 0;
    const qint64 end = stretch.lastIndexOf('\n');
    if (first <= 0 && size > stoppedStretch) return std::nullopt;
    std::optional<Stopped> found;
    for (qint64 from = first; from < end;) {
        const qint64 newline = stretch.indexOf('\n', from);
        const QByteArray text = QByteArray::fromRawData(stretch.constData() + from, newline - from);
        from = newline + 1;
        if (!text.startsWith("{\"stopped\"")) continue; // as writeStopped writes it; the rest are records
        const QJsonObject entry = QJsonDocument::fromJson(text).object();
        const QJsonObject value = entry.value(QLatin1String("stopped")).toObject();
        if (entry.size() != 1 || !value.value(QLatin1String("reason")).isString()) continue;
        Stopped stopped{value.value(QLatin1String("reason")).toString(), std::nullopt};
        if (const QJsonValue room = value.value(QLatin1String("noRoomIn")); room.isString())
            stopped.noRoomIn = room.toString();
        found = std::move(stopped);
    }
    return found;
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

void SessionJournal::writeStep(const GuideStep& step, std::optional<double> time) {
    QJsonObject entry{{QStringLiteral("step"), toJson(step)}};
    // (An object's keys are written sorted: "step" comes first, as readSteps looks for it.)
    if (time && std::isfinite(*time)) entry.insert(QStringLiteral("time"), *time);
    writeLine(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

SessionJournal::Steps SessionJournal::readSteps(const QString& package, QSet<QUuid> known, qint64 limit) {
    Steps read;
    QFile file(QDir(package).filePath(sessionJournalFileName));
    if (!file.open(QIODevice::ReadOnly)) return read;
    int skipped = 0;
    forEachLine(file, largestLine, largestJournal(), skipped, [&](const QByteArray& text) {
        if (!text.startsWith("{\"step\"")) return; // as writeStep writes it; the rest are other entries
        const QJsonObject entry = QJsonDocument::fromJson(text).object();
        const QJsonValue time = entry.value(QLatin1String("time"));
        if (entry.size() != (time.isUndefined() ? 1 : 2)) return;
        auto step = fromJson(entry.value(QLatin1String("step")), std::type_identity<GuideStep>{});
        if (!step) return;
        // A time that is no finite number leaves the step without one.
        const bool timed = time.isDouble() && std::isfinite(time.toDouble());
        const QUuid id = step->id;
        if (!known.contains(id)) {
            known.insert(id);
            if (qint64(read.steps.size()) >= limit) {
                ++read.leftOut;
                return;
            }
            read.steps.push_back(std::move(*step));
        }
        if (timed) read.times.try_emplace(id, time.toDouble());
    });
    return read;
}

qint64 SessionJournal::largestJournal() {
    return PointerLog::maxEncodedBytes(Project::longestDuration) + 4 * largestLine;
}

double SessionJournal::Contents::recordedUntil(double movieEnd) const {
    double until = std::isfinite(movieEnd) ? std::clamp(movieEnd, 0.0, Project::longestDuration) : 0;
    if (!screenStart || !std::isfinite(*screenStart)) return until;
    // Every record's clock time, in order, to be carried past the pauses in one sweep.
    std::vector<double> clock;
    const auto add = [&clock](double time) {
        if (std::isfinite(time)) clock.push_back(time);
    };
    const auto addAll = [&add](const auto& list) {
        for (const auto& record : list)
            add(record.time);
    };
    addAll(records.samples);
    addAll(records.clicks);
    addAll(records.shapeChanges);
    addAll(records.keys);
    addAll(records.shortcuts);
    for (const double scroll : records.scrolls)
        add(scroll);
    std::sort(clock.begin(), clock.end());
    // Every record's place in the recording; a record inside a pause falls where the pause began.
    PauseTimeline::Sweep sweep(pauses);
    std::vector<double> times;
    for (const double time : clock) {
        const double at = sweep.activeTime(time) - *screenStart;
        if (std::isfinite(at) && at > until) times.push_back(at);
    }
    // (Pauses that overlap can take more time away than passes, so the places need not be in order.)
    std::sort(times.begin(), times.end());
    for (const double time : times) {
        if (time - until > largestRecordGap) break;
        until = time;
    }
    return std::min(until, Project::longestDuration);
}

std::optional<SessionJournal::Contents> SessionJournal::read(const QString& package) {
    return read(package, largestLine, largestJournal());
}

std::optional<SessionJournal::Contents> SessionJournal::read(const QString& package, qint64 maxLineBytes,
                                                             qint64 maxBytes) {
    QFile file(QDir(package).filePath(sessionJournalFileName));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Contents contents;
    const bool whole =
        forEachLine(file, maxLineBytes, maxBytes, contents.skippedLines, [&](const QByteArray& text) {
            const QJsonObject entry = QJsonDocument::fromJson(text).object();
            if (entry.size() != 1) return;
            const QString key = entry.begin().key();
            const QJsonValue value = entry.begin().value();
            const QByteArray json = value.isObject()
                                        ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                        : QByteArray();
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
                if (!records) return;
                PointerLog& all = contents.records;
                append(all.samples, records->samples);
                append(all.clicks, records->clicks);
                append(all.shapes, records->shapes);
                append(all.shapeChanges, records->shapeChanges);
                append(all.keys, records->keys);
                append(all.shortcuts, records->shortcuts);
                append(all.scrolls, records->scrolls);
            }
        });
    contents.cutShort = !whole;
    if (contents.skippedLines > 0)
        qCWarning(journalLog) << "skipped" << contents.skippedLines << "lines longer than" << maxLineBytes
                              << "bytes in" << file.fileName();
    if (contents.cutShort)
        qCWarning(journalLog) << "read only the first" << maxBytes << "bytes of" << file.fileName();
    if (!contents.project) return std::nullopt;
    return contents;
}

} // namespace nembor
