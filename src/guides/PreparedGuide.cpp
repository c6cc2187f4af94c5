#include "guides/PreparedGuide.h"

#include "guides/GuidePackage.h"
#include "guides/StepPicture.h"

#include "platform/image/Crop.h"
#include "platform/image/ImageFiles.h"
#include "platform/image/Scaling.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nembor {

namespace {

constexpr int fullSize = 0;

bool pictureFileExists(const QString& folder, const QString& name) {
    const auto path = guideImagePath(folder, name);
    return path && QFileInfo(*path).isFile();
}

std::optional<QImage> markedCroppedScaled(const GuideStep& step, const QImage& picture, QSize largest,
                                          const RGBA& accent) {
    const auto cropped = markedAndCropped(step, picture, accent);
    if (!cropped) return std::nullopt;
    const QSize cut = cropped->size();
    const double factor =
        std::min({1.0, double(largest.width()) / cut.width(), double(largest.height()) / cut.height()});
    return resizedStepPicture(*cropped, QSize(std::max(1, int(std::lround(cut.width() * factor))),
                                              std::max(1, int(std::lround(cut.height() * factor)))));
}

} // namespace

QStringList guideParagraphs(const QString& text) {
    QStringList paragraphs;
    for (const QString& piece : text.split(QStringLiteral("\n\n"))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) paragraphs << trimmed;
    }
    return paragraphs;
}

GuideResult<PreparedGuide::Step> prepareStep(qsizetype index, const GuideStep& step, const QString& folder,
                                             GuideExportFormat format, const RGBA& accent) {
    PreparedGuide::Step prepared;
    prepared.number = index + 1;
    const QString title = step.title.trimmed();
    prepared.title = title.isEmpty() ? GuideStep::fallbackTitle(prepared.number) : title;
    prepared.text = step.text.trimmed();
    if (!step.image) return prepared;

    const GuideError missing(GuideError::missingImages, {int(prepared.number)});
    const auto picture = loadGuideImage(folder, *step.image, fullSize);
    if (!picture) return std::unexpected(GuideFailure(missing));
    auto image = markedCroppedScaled(step, *picture, largestStepPicture(format), accent);
    if (!image) return std::unexpected(GuideFailure(missing));
    if (format != GuideExportFormat::pdf) {
        auto png = pngData(*image);
        if (!png) return std::unexpected(GuideFailure(png.error()));
        prepared.png = std::move(*png);
    }
    prepared.pixelWidth = image->width();
    prepared.pixelHeight = image->height();
    prepared.image = std::move(*image);
    return prepared;
}

GuideResult<PreparedGuide> PreparedGuide::make(const Guide& guide, const QString& folder,
                                               GuideExportFormat format) {
    PreparedGuide prepared;
    prepared.accent = guide.branding.effectiveAccent();

    std::vector<int> missing;
    for (size_t i = 0; i < guide.steps.size(); ++i) {
        const auto& image = guide.steps[i].image;
        if (image && !pictureFileExists(folder, *image)) missing.push_back(int(i) + 1);
    }
    if (!missing.empty())
        return std::unexpected(GuideFailure(GuideError(GuideError::missingImages, missing)));

    // Steps are independent: prepare them side by side, then take the first failure in step order.
    std::vector<qsizetype> indices(guide.steps.size());
    std::iota(indices.begin(), indices.end(), 0);
    // A few threads only: each holds full-size pictures while it works.
    QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    const QList<GuideResult<Step>> steps =
        QtConcurrent::blockingMapped<QList<GuideResult<Step>>>(&pool, indices, [&](qsizetype i) {
            return prepareStep(i, guide.steps[size_t(i)], folder, format, prepared.accent);
        });
    prepared.steps.reserve(size_t(steps.size()));
    for (const auto& step : steps) {
        if (!step) return std::unexpected(step.error());
        prepared.steps.push_back(*step);
    }

    if (guide.branding.logo) {
        prepared.logo = loadGuideAsset(folder, *guide.branding.logo, fullSize);
    }
    prepared.title = guide.displayTitle();
    prepared.introduction = guide.introduction.trimmed();
    if (prepared.logo) {
        auto png = pngData(*prepared.logo);
        if (!png) return std::unexpected(GuideFailure(png.error()));
        prepared.logoPNG = std::move(*png);
    }
    return prepared;
}

} // namespace nembor
