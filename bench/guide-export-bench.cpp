// Makes a guide of STEPS generated screen pictures (2880 x 1800, each with a click ring, an arrow,
// a highlight and a redaction, every third one cropped) and exports it as PDF, HTML and Markdown
// into OUT_DIR, printing the time per step of each export and the size of what it wrote.
// Usage: guide-export-bench STEPS OUT_DIR (the guide package and the exports stay there).

#include "guides/GuideExport.h"
#include "guides/GuideHtml.h"
#include "guides/GuidePackage.h"
#include "guides/GuidePdf.h"
#include "guides/PreparedGuide.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

using namespace nembor;

QImage generatedScreen(int index) {
    QImage picture(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(238, 238, 242));
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, 2880, 60), QColor(215, 215, 220));
    const QColor tint = QColor::fromHsv((index * 47) % 360, 120, 220);
    for (int i = 0; i < 12; ++i)
        p.fillRect(QRect(120 + (i % 4) * 660, 160 + (i / 4) * 520, 600, 440),
                   i == index % 12 ? tint : Qt::white);
    QFont font;
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 30; ++line)
        p.drawText(QPoint(160, 220 + line * 50),
                   QStringLiteral("Step %1, line %2: settings, printers and a few more words")
                       .arg(index + 1)
                       .arg(line));
    return picture;
}

GuideAnnotation mark(GuideAnnotation::Kind kind, GuidePoint a, GuidePoint b) {
    return GuideAnnotation{QUuid::createUuid(), kind, a, b};
}

QString loadAverage() {
    double loads[3] = {};
    if (getloadavg(loads, 3) != 3) return QStringLiteral("unknown");
    return QStringLiteral("%1 %2 %3")
        .arg(loads[0], 0, 'f', 1)
        .arg(loads[1], 0, 'f', 1)
        .arg(loads[2], 0, 'f', 1);
}

// Processor time of the whole process so far, all threads, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 sizeOnDisk(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) return info.size();
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STEPS OUT_DIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int steps = QString::fromLocal8Bit(argv[1]).toInt();
    if (steps < 1) {
        std::fprintf(stderr, "STEPS must be a positive number\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const QString staging = out + QStringLiteral("/.staging");

    auto folder = makeGuidePackage(out);
    if (!folder) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(folder.error().message));
        return 1;
    }
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.created = QDateTime::currentDateTimeUtc();
    guide.title = QStringLiteral("Generated guide of %1 steps").arg(steps);
    guide.introduction = QStringLiteral("Made by the export benchmark.\n\nEvery step has four marks.");
    const auto makeStart = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.title = QStringLiteral("Open panel %1").arg(i + 1);
        step.text = QStringLiteral(
            "Click the tinted panel, then check the highlighted area.\nThe grey box hides a name.");
        auto image = storeStepPicture(generatedScreen(i), *folder);
        if (!image) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(image.error().message));
            return 1;
        }
        step.image = *image;
        step.pixelWidth = 2880;
        step.pixelHeight = 1800;
        step.click = GuidePoint{0.3, 0.4};
        step.annotations = {GuideAnnotation::clickRing(0.3, 0.4, 2880, 1800),
                            mark(GuideAnnotation::Kind::arrow, {0.6, 0.7}, {0.32, 0.43}),
                            mark(GuideAnnotation::Kind::highlight, {0.5, 0.1}, {0.7, 0.3}),
                            mark(GuideAnnotation::Kind::redaction, {0.05, 0.8}, {0.25, 0.9})};
        if (i % 3 == 2) step.crop = GuideRect{0.1, 0.1, 0.6, 0.5};
        guide.steps.push_back(step);
    }
    const double makeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - makeStart).count();
    std::printf("made %d steps in %.2f s\n", steps, makeSeconds);

    struct Run {
        GuideExportFormat format;
        const char* name;
    };
    int failures = 0;
    for (const Run run :
         {Run{GuideExportFormat::pdf, "guide.pdf"}, Run{GuideExportFormat::html, "guide.html"},
          Run{GuideExportFormat::markdown, "guide-markdown"}}) {
        const QString destination = out + QLatin1Char('/') + QString::fromLatin1(run.name);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processorSeconds();
        const auto exported = exportGuide(guide, *folder, run.format, destination, staging);
        const double cpu = processorSeconds() - cpuStart;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!exported) {
            std::fprintf(stderr, "%s failed: %s\n", run.name, qPrintable(exported.error().message));
            ++failures;
            continue;
        }
        std::printf("%-16s %7.2f s total  %6.1f ms per step  %7.2f s of processor time  %9.2f MB\n",
                    qPrintable(title(run.format)), seconds, seconds * 1000 / steps, cpu,
                    sizeOnDisk(destination) / 1e6);
    }
    // Where the time of the two file exports goes: preparing the pictures, then writing.
    for (const auto format : {GuideExportFormat::pdf, GuideExportFormat::html}) {
        const auto start = std::chrono::steady_clock::now();
        const auto prepared = PreparedGuide::make(guide, *folder, format);
        const auto prepared_at = std::chrono::steady_clock::now();
        if (!prepared) continue;
        const qsizetype bytes =
            format == GuideExportFormat::pdf
                ? writeGuidePDF(*prepared, guidePageSize().width(), guidePageSize().height()).size()
                : guideHTML(*prepared).size();
        const auto written_at = std::chrono::steady_clock::now();
        std::printf("%-16s preparing %6.1f ms per step, writing %6.1f ms per step (%lld bytes)\n",
                    qPrintable(title(format)),
                    std::chrono::duration<double, std::milli>(prepared_at - start).count() / steps,
                    std::chrono::duration<double, std::milli>(written_at - prepared_at).count() / steps,
                    static_cast<long long>(bytes));
    }
    QDir(staging).removeRecursively();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.0f MB; load average of the computer when done: %s on %d processors\n",
                usage.ru_maxrss / 1024.0, qPrintable(loadAverage()), QThread::idealThreadCount());
    return failures == 0 ? 0 : 1;
}
