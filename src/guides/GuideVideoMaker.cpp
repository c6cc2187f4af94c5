#include "guides/GuideVideoMaker.h"

#include "guides/GuidePackage.h"
#include "guides/StepPicture.h"
#include "model/PackageLayout.h"
#include "model/Preferences.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Files.h"
#include "platform/core/SettingsStore.h"
#include "platform/image/ColorMatrix.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/ImageFiles.h"
#include "platform/image/Scaling.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nembor::GuideVideoMaker {

namespace {

const QColor backgroundColour = QColor::fromRgbF(0.12f, 0.12f, 0.14f);

// A smooth step from 0 to 1 with flat ends; t is held to 0…1.
double smoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * t * (t * (6 * t - 15) + 10);
}

// Halves away from zero, as lround does.
int roundedEven(double side) {
    return int(std::lround(side / 2)) * 2;
}

// User-perceived characters.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The blurred, darkened fill of a slide. The blur is wide (a 25th of the shorter side), so it runs
// on a copy a few pixels per sigma small and is scaled up at the end.
QImage slideFill(const QImage& picture, int width, int height) {
    const double sigma = 0.04 * std::min(width, height);
    const double reduction = std::min(1.0, 4.0 / std::max(sigma, 1e-9));
    const int smallWidth = std::max(1, int(std::ceil(width * reduction)));
    const int smallHeight = std::max(1, int(std::ceil(height * reduction)));
    QImage small(smallWidth, smallHeight, QImage::Format_ARGB32_Premultiplied);
    if (small.isNull()) return {};
    small.fill(backgroundColour);
    {
        const double fill = std::max(double(width) / picture.width(), double(height) / picture.height());
        const double scale = fill * reduction;
        const QSizeF scaled(picture.width() * scale, picture.height() * scale);
        const QRectF target((smallWidth - scaled.width()) / 2, (smallHeight - scaled.height()) / 2,
                            scaled.width(), scaled.height());
        // The picture comes down by a large factor: area-average it first so no detail aliases.
        const QImage reduced =
            image::areaResize(picture, QSize(std::max(1, int(std::ceil(scaled.width()))),
                                             std::max(1, int(std::ceil(scaled.height())))));
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, reduced.isNull() ? picture : reduced);
    }
    QImage blurred = image::gaussianBlur(small, sigma * reduction, image::BlurEdges::extended);
    blurred = image::applyColorMatrix(blurred, image::ColorMatrix::colorControls(0.8, -0.25, 1));
    return blurred.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

double slideLength(const QString& title, const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const auto words = (title + QLatin1Char(' ') + text).split(whiteSpace, Qt::SkipEmptyParts).size();
    return std::clamp(double(words) * 0.32 + 2.8, 3.5, 12.0);
}

QSize outputSize(const std::vector<QSize>& pictureSizes) {
    QSizeF size = QSizeF(sizeWithoutPictures);
    if (!pictureSizes.empty()) {
        const QSize largest =
            *std::max_element(pictureSizes.begin(), pictureSizes.end(), [](QSize a, QSize b) {
                return std::int64_t(a.width()) * a.height() < std::int64_t(b.width()) * b.height();
            });
        const double factor =
            largest.width() > 1 ? std::min(1.0, double(largestWidth) / largest.width()) : 1.0;
        size = QSizeF(largest) * factor;
    }
    return QSize(std::max(smallestSize.width(), roundedEven(size.width())),
                 std::max(smallestSize.height(), roundedEven(size.height())));
}

QImage solidFrame(int width, int height) {
    QImage frame(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    frame.fill(backgroundColour);
    return frame;
}

Slide composeSlide(const std::optional<QImage>& picture, int width, int height) {
    if (!picture || picture->isNull()) return Slide{solidFrame(width, height), QRect(0, 0, width, height)};
    const int w = picture->width();
    const int h = picture->height();
    const double fit = std::min(double(width) / w, double(height) / h);
    const QRect rect(int(std::lround((width - fit * w) / 2)), int(std::lround((height - fit * h) / 2)),
                     std::max(1, int(std::lround(fit * w))), std::max(1, int(std::lround(fit * h))));

    QImage slide = slideFill(*picture, width, height);
    const auto fitted = resizedStepPicture(*picture, rect.size());
    if (slide.isNull() || !fitted) return Slide{*picture, rect};
    QPainter painter(&slide);
    painter.drawImage(rect.topLeft(), *fitted);
    painter.end();
    return Slide{std::move(slide), rect};
}

std::optional<QPointF> videoClick(QPointF click, const std::optional<GuideRect>& crop, QRect pictureRect,
                                  QSize videoSize) {
    const GuideRect shown = crop.value_or(GuideRect{0, 0, 1, 1});
    const double x = (click.x() - shown.x) / std::max(shown.width, 0.0001);
    const double y = (click.y() - shown.y) / std::max(shown.height, 0.0001);
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) return std::nullopt;
    return QPointF((pictureRect.x() + x * pictureRect.width()) / videoSize.width(),
                   (pictureRect.y() + y * pictureRect.height()) / videoSize.height());
}

PointerLog pointerLog(const std::vector<Step>& steps, double duration) {
    PointerLog log;
    log.samples.push_back(PointerSample{0, 0.5, 0.5});
    QPointF previous(0.5, 0.5);
    for (const Step& step : steps) {
        if (!step.click) continue;
        const QPointF c = *step.click;
        const double end = step.start + step.length;
        for (int j = 0; j <= 40; ++j) {
            const double time = step.start + 0.35 + j * 0.9 / 40;
            if (!(time < end)) break;
            const double s = smoothStep(j / 40.0);
            log.samples.push_back(PointerSample{time, previous.x() + (c.x() - previous.x()) * s,
                                                previous.y() + (c.y() - previous.y()) * s});
        }
        log.clicks.push_back(
            Click{std::min(end - 0.1, step.start + 1.45), c.x(), c.y(), Click::Button::left});
        previous = c;
    }
    std::erase_if(log.samples, [duration](const PointerSample& sample) { return sample.time > duration; });
    return log;
}

std::vector<CaptionCue> captionCues(const QString& text, double from, double to) {
    QStringList lines;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype begin = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString sentence = text.mid(begin, end - begin).trimmed();
        begin = end;
        if (sentence.isEmpty()) continue;
        const QStringList words = sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < words.size(); i += 12)
            lines << words.mid(i, 12).join(QLatin1Char(' '));
    }
    std::vector<qsizetype> counts;
    qsizetype total = 0;
    for (const QString& line : lines)
        total += counts.emplace_back(characterCount(line));
    std::vector<CaptionCue> cues;
    if (total == 0 || !(from < to)) return cues;
    double position = from;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double share = (to - from) * double(counts[std::size_t(i)]) / double(total);
        CaptionCue cue;
        cue.id = QUuid::createUuid();
        cue.start = position;
        cue.end = position + share - 0.05;
        cue.text = lines[i];
        cues.push_back(std::move(cue));
        position += share;
    }
    return cues;
}

ProjectStyle projectStyle(const std::vector<Step>& steps, const Guide& guide, const ProjectStyle& base) {
    ProjectStyle style = base;
    for (const Step& step : steps) {
        TextOverlay label;
        label.id = QUuid::createUuid();
        label.text = step.title;
        label.style = TextOverlay::Style::label;
        label.animation = TextOverlay::Animation::slide;
        label.horizontal = TextOverlay::Horizontal::center;
        label.vertical = TextOverlay::Vertical::top;
        label.color = RGBA{0.1, 0.1, 0.12, 0.82};
        label.size = 1.2;
        label.start = step.start + 0.15;
        label.end = step.start + step.length - 0.2;
        style.texts.push_back(std::move(label));

        Chapter chapter;
        chapter.id = QUuid::createUuid();
        chapter.time = step.start;
        chapter.title = step.title;
        style.chapters.push_back(std::move(chapter));

        for (CaptionCue& cue : captionCues(step.text, step.start + 0.5, step.start + step.length - 0.3))
            style.captions.push_back(std::move(cue));
    }
    style.showCaptions = !style.captions.empty();
    style.intro.isOn = true;
    style.intro.title = guide.displayTitle();
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}]"));
    const QString introduction = guide.introduction.trimmed();
    const qsizetype lineEnd = introduction.indexOf(lineBreak);
    const QString firstLine = lineEnd < 0 ? introduction : introduction.left(lineEnd);
    if (characterCount(firstLine) <= 90) style.intro.subtitle = firstLine;
    style.typingSounds = false;
    return style;
}

ProjectStyle baseStyle(const SettingsStore& defaults) {
    const auto data = defaults.bytesValue(QLatin1String(NewProjectStyle::key));
    if (!data) return ProjectStyle{};
    return NewProjectStyle::decode(*data).value_or(ProjectStyle{});
}

Project projectRecord(const Guide& guide, QSize videoSize, double duration) {
    Project project;
    project.id = QUuid::createUuid();
    project.name = guide.displayTitle();
    project.created = QDateTime::currentDateTimeUtc();
    project.sourceKind = Project::SourceKind::display;
    project.sourceName = guide.displayTitle();
    project.duration = duration;
    project.pixelWidth = videoSize.width();
    project.pixelHeight = videoSize.height();
    project.scale = videoSize.width() >= 2000 ? 2 : 1;
    project.audioSources = std::vector<AudioSource>{};
    project.cameraLead = std::nullopt;
    project.framesPerSecond = framesPerSecond;
    return project;
}

std::vector<Step> makeSteps(const Guide& guide, const QString& folder, QSize* videoSize) {
    const RGBA accent = guide.branding.effectiveAccent();
    std::vector<std::optional<QImage>> pictures;
    std::vector<QSize> sizes;
    for (const GuideStep& step : guide.steps) {
        std::optional<QImage> picture;
        if (step.image)
            if (const auto loaded = loadGuideImage(folder, *step.image, std::numeric_limits<int>::max()))
                picture = markedAndCropped(step, *loaded, accent);
        if (picture && picture->isNull()) picture.reset();
        if (picture) sizes.push_back(picture->size());
        pictures.push_back(std::move(picture));
    }
    const QSize size = outputSize(sizes);
    if (videoSize) *videoSize = size;

    std::vector<Step> steps;
    steps.reserve(guide.steps.size());
    double start = 0;
    for (std::size_t i = 0; i < guide.steps.size(); ++i) {
        const GuideStep& source = guide.steps[i];
        Step step;
        step.title = source.title.trimmed();
        if (step.title.isEmpty()) step.title = GuideStep::fallbackTitle(qint64(i) + 1);
        step.text = source.text.trimmed();
        const bool hasPicture = pictures[i].has_value();
        Slide slide = composeSlide(pictures[i], size.width(), size.height());
        pictures[i].reset(); // the full-size picture is no longer needed
        if (source.click && hasPicture)
            step.click =
                videoClick(QPointF(source.click->x, source.click->y), source.crop, slide.pictureRect, size);
        step.picture = std::move(slide.picture);
        step.length = slideLength(step.title, step.text);
        step.start = start;
        start += step.length;
        steps.push_back(std::move(step));
    }
    return steps;
}

GuideResult<QString> make(const Guide& guide, const QString& folder, const MakeOptions& options) {
    if (guide.steps.empty()) return std::unexpected(GuideFailure(GuideError(GuideError::missingImages)));
    QSize size;
    const std::vector<Step> steps = makeSteps(guide, folder, &size);
    double duration = 0;
    for (const Step& step : steps)
        duration += step.length;

    auto made = ProjectLibrary::newStagingPackage(options.stagingFolder);
    if (!made) return std::unexpected(GuideFailure(made.error().message));
    const QString package = *made;
    const QDir dir(package);
    const auto written = [&]() -> GuideResult<void> {
        if (auto movie = writeMovie(steps, dir.filePath(QLatin1String(PackageLayout::recordingFile)), size,
                                    duration, options.stop);
            !movie)
            return movie;
        const auto write = [&](const char* name, const QByteArray& bytes) -> GuideResult<void> {
            if (auto done = writeFileAtomically(dir.filePath(QLatin1String(name)), bytes); !done)
                return std::unexpected(GuideFailure(done.error()));
            return {};
        };
        if (auto done =
                write(PackageLayout::pointerFile, ProjectLibrary::encode(pointerLog(steps, duration)));
            !done)
            return done;
        if (auto done = write(PackageLayout::projectFile,
                              ProjectLibrary::encode(projectRecord(guide, size, duration)));
            !done)
            return done;
        const ProjectStyle base = options.defaults ? baseStyle(*options.defaults) : ProjectStyle{};
        return write(PackageLayout::styleFile, ProjectLibrary::encode(projectStyle(steps, guide, base)));
    }();
    if (!written) {
        QDir(package).removeRecursively();
        return std::unexpected(written.error());
    }
    ProjectLibrary::makeThumbnail(package, duration);
    return package;
}

} // namespace nembor::GuideVideoMaker
