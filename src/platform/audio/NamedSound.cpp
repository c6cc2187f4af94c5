#include "platform/audio/NamedSound.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace nembor {

namespace {

// The freedesktop sound theme's event name for each of our sounds.
QString eventOf(const QString& name) {
    if (name == QLatin1String("Tink")) return QStringLiteral("message");
    if (name == QLatin1String("Pop")) return QStringLiteral("complete");
    return {};
}

} // namespace

std::optional<QString> namedSoundFile(const QString& name) {
    const QString event = eventOf(name);
    if (event.isEmpty()) return std::nullopt;
    for (const char* extension : {".oga", ".ogg", ".wav"}) {
        const QString relative =
            QStringLiteral("sounds/freedesktop/stereo/") + event + QLatin1String(extension);
        const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
        if (!path.isEmpty() && QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

bool playNamedSound(const QString& name) {
    const auto file = namedSoundFile(name);
    if (!file) return false;
    const QString player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    if (player.isEmpty()) return false;
    return QProcess::startDetached(player, {*file});
}

} // namespace nembor
