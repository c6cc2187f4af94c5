#pragma once

// A PulseAudio daemon of the test's own whose only device is a null sink, reached through a
// socket in a temporary folder: a tone played into the sink is heard by its monitor (the system
// sound) and by the default source (the sink's monitor again). Child processes started while it
// runs inherit PULSE_SERVER and reach it too.

#include "platform/media/AudioReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace nembor::test {

// A PulseAudio daemon with one null sink, reached through a socket in a temporary folder.
class PulseServer {
public:
    bool start() {
        const QString socket = folder_.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        daemon_.setProcessEnvironment(environment);
        daemon_.setProgram(QStringLiteral("pulseaudio"));
        daemon_.setArguments(
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--load=module-null-sink sink_name=nembor_null rate=48000"),
             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        daemon_.start();
        if (!daemon_.waitForStarted(5000)) return false;
        server_ = QStringLiteral("unix:") + socket;
        qputenv("PULSE_SERVER", server_.toUtf8());
        for (int i = 0; i < 100; ++i) {
            if (QFile::exists(socket)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    ~PulseServer() {
        qunsetenv("PULSE_SERVER");
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    // Plays a 440 Hz tone of the given length into the null sink, in the background.
    void playTone(double seconds) {
        QFile raw(folder_.filePath(QStringLiteral("tone.raw")));
        raw.open(QIODevice::WriteOnly);
        std::vector<float> samples;
        for (int i = 0; i < int(seconds * 48000); ++i) {
            const float v = 0.5f * float(std::sin(2 * M_PI * 440 * i / 48000.0));
            samples.push_back(v);
            samples.push_back(v);
        }
        raw.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
        raw.close();
        player_.start(QStringLiteral("pacat"),
                      {QStringLiteral("--playback"), QStringLiteral("--device=nembor_null"),
                       QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--channels=2"), raw.fileName()});
    }
    void waitForTone() { player_.waitForFinished(10000); }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QProcess player_;
    QString server_;
};

// The loudest sample of a movie's sound track `track`, 0-1; -1 when it cannot be read.
inline double soundPeak(const QString& path, int track) {
    AudioReaderSettings settings;
    settings.tracks = {track};
    auto reader = AudioReader::open(path, settings);
    if (!reader) return -1;
    double peak = 0;
    while (auto block = (*reader)->nextBlock()) {
        if (!*block) break;
        for (float v : (*block)->samples)
            peak = std::max(peak, double(std::abs(v)));
    }
    return peak;
}

} // namespace nembor::test
