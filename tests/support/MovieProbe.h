#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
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

// The most packets in a row, among `keys` (key-frame flags in order), that follow the last key
// frame before them: 0 when every packet is a key frame.
inline int longestRunAfterKeyFrame(const std::vector<bool>& keys) {
    int since = 0, longest = 0;
    for (const bool key : keys) {
        since = key ? 0 : since + 1;
        longest = std::max(longest, since);
    }
    return longest;
}

} // namespace nembor::test
