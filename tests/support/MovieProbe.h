#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace nembor::test {

// The key-frame flags of the packets of a movie's video track, in order, as ffprobe reads them.
inline std::vector<bool> keyFrames(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"), {"-v", "error", "-of", "json", "-select_streams", "v",
                                              "-show_entries", "packet=flags", path});
    process.waitForFinished(30000);
    std::vector<bool> keys;
    for (const QJsonValue packet :
         QJsonDocument::fromJson(process.readAllStandardOutput()).object().value("packets").toArray())
        keys.push_back(packet.toObject().value("flags").toString().contains(QLatin1Char('K')));
    return keys;
}

} // namespace nembor::test
