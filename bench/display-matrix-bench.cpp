// Reading pictures of a 2048 × 2048 movie whose display matrix enlarges it (5.6 and 8 times, the
// largest a movie may ask for) or turns it: the time to the first picture, the picture's size and
// the process's peak memory, with no size limit, at a 1920 × 1080 limit (a render) and at a
// 640 × 640 limit (a library thumbnail), for the frame reader and the image generator. Each case
// runs in a child process of its own, so each peak is that case's alone.
//
// Usage: display-matrix-bench            (every case)

#include "platform/media/MovieImageGenerator.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <cstdio>

#include "support/ChildRuns.h"

using namespace nembor;
using bench::peakResidentMebibytes;

namespace {

constexpr int side = 2048;

// A two-frame 2048² movie, and copies of it with the matrix of its track header set to a, b, c, d
// (16.16 fixed point).
bool writeMovie(const QString& path) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.width = side;
    settings.video.height = side;
    settings.video.frameRate = 30;
    auto writer = MovieWriter::create(path, settings);
    if (!writer) return false;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 90, 200));
    QPainter(&picture).fillRect(0, 0, side / 4, side / 8, Qt::white);
    for (int n = 0; n < 2; ++n)
        if (!(*writer)->appendPicture(picture, MediaTime::ofFrame(n, 30))) return false;
    return bool((*writer)->finish());
}

bool patchMatrix(const QString& from, const QString& to, std::array<double, 4> abcd) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    const qsizetype header = bytes.indexOf("tkhd");
    if (header <= 0) return false;
    const qsizetype matrix = header + (bytes.at(header + 4) == 1 ? 56 : 44);
    const int slots[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        qToBigEndian(qint32(abcd[std::size_t(i)] * 65536), bytes.data() + matrix + 4 * slots[i]);
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

int runCase(const QString& movie, const QString& reader, QSize limit) {
    QElapsedTimer timer;
    timer.start();
    QImage picture;
    if (reader == QLatin1String("reader")) {
        auto opened = VideoFrameReader::open(movie, {.maximumSize = limit});
        if (!opened) return 1;
        auto frame = (*opened)->frameAt(0.0);
        if (!frame) return 1;
        picture = frame->image;
    } else {
        auto opened = MovieImageGenerator::open(movie, {.maximumSize = limit});
        if (!opened) return 1;
        auto frame = (*opened)->imageAt(0.0);
        if (!frame) return 1;
        picture = frame->image;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%-10s %-9s limit %-10s  %7.1f ms   picture %5d × %-5d   peak %6.0f MiB\n",
                qPrintable(QFileInfo(movie).completeBaseName()), qPrintable(reader),
                limit.isEmpty() ? "none"
                                : qPrintable(QStringLiteral("%1×%2").arg(limit.width()).arg(limit.height())),
                ms, picture.width(), picture.height(), peakResidentMebibytes());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 5 && arguments[0] == QLatin1String("--one"))
        return runCase(arguments[1], arguments[2], QSize(arguments[3].toInt(), arguments[4].toInt()));

    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.mov"));
    if (!writeMovie(plain)) {
        std::fprintf(stderr, "the movie could not be written\n");
        return 1;
    }
    struct Movie {
        const char* name;
        std::array<double, 4> abcd;
    };
    const Movie movies[] = {{"plain", {1, 0, 0, 1}},
                            {"scaled5.6", {5.6, 0, 0, 5.6}},
                            {"scaled8", {8, 0, 0, 8}},
                            {"turned8", {0, 8, -8, 0}},
                            {"turned", {0, 1, -1, 0}}};
    const QSize limits[] = {QSize(), QSize(1920, 1080), QSize(640, 640)};
    int failures = 0;
    for (const Movie& movie : movies) {
        const QString path = folder.filePath(QString::fromLatin1(movie.name) + QStringLiteral(".mov"));
        if (!patchMatrix(plain, path, movie.abcd)) return 1;
        for (const char* reader : {"reader", "generator"}) {
            for (QSize limit : limits) {
                if (!bench::runThisProgram({QStringLiteral("--one"), path, QString::fromLatin1(reader),
                                            QString::number(limit.width()),
                                            QString::number(limit.height())})) {
                    std::printf("%s %s failed\n", movie.name, reader);
                    ++failures;
                }
            }
        }
    }
    return failures ? 1 : 0;
}
