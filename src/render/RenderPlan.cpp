#include "render/RenderPlan.h"

#include "platform/core/Files.h"
#include "platform/image/ImageFiles.h"
#include "render/CameraLayoutState.h"
#include "model/Easing.h"
#include "render/Framing.h"
#include "render/RenderCache.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace nembor {
namespace {

// The package's name without its extension: "Demo.kavrelnembor" gives "Demo".
QString packageName(const QString& folder) {
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// A file inside the package named by the style or the pointer log: only a plain name that names
// an existing file which, links resolved, lies inside the package, so that neither a stored name
// nor a link placed in the package can reach outside it.
std::optional<QString> packageFile(const QString& folder, const QString& name) {
    return fileInsideFolder(folder, name);
}

bool insideKeptRange(const EditMap& edits, double t) {
    return std::ranges::any_of(edits.ranges,
                               [t](const EditMap::Range& r) { return r.start <= t && t <= r.end; });
}

// The cursor pictures of the pointer log's shapes, by index; a shape whose picture cannot be read
// or whose width is not positive has no entry.
std::map<int, CursorArtwork> loadCursorArtwork(const QString& folder, std::span<const CursorShape> shapes) {
    std::map<int, CursorArtwork> artwork;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const CursorShape& shape = shapes[i];
        if (!(shape.width > 0)) continue;
        const auto path = packageFile(folder, shape.file);
        if (!path) continue;
        std::optional<QImage> image = loadImageFile(*path, RenderPlan::maxCursorPixels);
        if (!image || image->isNull()) continue;
        const double k = image->width() / shape.width;
        const QPointF hotSpot(shape.hotSpotX * k, image->height() - shape.hotSpotY * k);
        artwork.emplace(
            static_cast<int>(i),
            CursorArtwork{image->convertToFormat(QImage::Format_ARGB32_Premultiplied), hotSpot, k});
    }
    return artwork;
}

double framedDepth(double depth, bool framed) {
    return framed ? (depth - 1) * 0.5 + 1 : depth;
}

} // namespace

QSize RenderPlan::outputSize(const ProjectStyle& style) {
    return outputPixelSize(style);
}

std::optional<double> RenderPlan::cursorOmega(double cursorSmoothing) {
    if (!(cursorSmoothing > 0.001)) return std::nullopt;
    return 60 * std::pow(0.15, std::min(cursorSmoothing, 1.0));
}

RenderPlan::RenderPlan(const Project& project, const PointerLog& log, const ProjectStyle& s,
                       const std::optional<QString>& folder, Purpose purposeIn, int frameRateIn,
                       RenderCache* cache, const SoundServices& soundServices)
    : style(s), recordingScale(project.scale), purpose(purposeIn), frameRate(frameRateIn) {
    const double duration = project.duration;

    // Cards and the output timeline.
    const QString projectName = folder ? packageName(*folder) : project.name;
    intro = TitleCardContent::make(TitleCard::Role::intro, projectName, s.intro);
    outro = TitleCardContent::make(TitleCard::Role::outro, projectName, s.outro);
    edits = EditMap(s.edits, duration, intro ? intro->length : 0, outro ? outro->length : 0);

    std::vector<Click> keptClicks;
    std::ranges::copy_if(log.clicks, std::back_inserter(keptClicks),
                         [this](const Click& c) { return insideKeptRange(edits, c.time); });

    // The canvas and the recording's place in it.
    const QSize output = outputSize(s);
    const double width = output.width();
    const double height = output.height();
    const ScreenLayout layout = CameraTrack::screenLayout(width, height, double(project.pixelWidth),
                                                          double(project.pixelHeight), s.padding);
    const std::optional<double> framingScale = Framing::automaticScale(layout.screen.height(), width, height);

    // A reframed output already enlarges the picture, so its zooms go half as deep.
    ZoomTiming timing = ZoomSegment::timing(s.zoomDepth, s.zoomSpeed);
    timing.depth = framedDepth(s.zoomDepth, framingScale.has_value());

    // The cursor track, and the raw one that the reframing follows.
    const auto trackFor = [&](std::optional<double> omega) {
        const bool raw = !omega;
        if (cache) {
            if (auto stored = cache->cursorTrack(omega.value_or(0), raw)) return *stored;
        }
        CursorTrack track(log, omega.value_or(0), raw, duration);
        if (cache) cache->storeCursorTrack(omega.value_or(0), raw, track);
        return track;
    };
    cursor = trackFor(cursorOmega(s.cursorSmoothing));

    // Zooms.
    std::vector<ZoomSegment> segments;
    if (s.zooms) {
        std::vector<ZoomEdit> zoomEdits = *s.zooms;
        for (ZoomEdit& edit : zoomEdits)
            edit.depth = framedDepth(edit.depth.value_or(s.zoomDepth), framingScale.has_value());
        segments = ZoomSegment::manual(zoomEdits, keptClicks, timing, cursor->xs, cursor->ys, duration);
    } else if (s.autoZoom) {
        segments = ZoomSegment::automatic(keptClicks, timing, duration);
    }

    // Reframing of tall and near-square outputs.
    std::optional<Framing> framing;
    if (framingScale) {
        const double b = *framingScale;
        const QSizeF visible(std::min(width / (layout.screen.width() * b), 1.0),
                             std::min(height / (layout.screen.height() * b), 1.0));
        std::optional<FramePath> path;
        if (cache) {
            if (auto stored = cache->framePath(visible, s.frameFollows, s.frameKeyframes)) path = *stored;
        }
        if (!path) {
            const std::optional<CursorTrack> built =
                cursorOmega(s.cursorSmoothing) ? std::optional(trackFor(std::nullopt)) : std::nullopt;
            const CursorTrack& raw = built ? *built : *cursor; // the plan's own track when it is the raw one
            path = FramePath::build(s.frameFollows, s.frameKeyframes, raw.xs, raw.ys, duration,
                                    visible.width(), visible.height());
            if (cache) cache->storeFramePath(visible, s.frameFollows, s.frameKeyframes, *path);
        }
        framing = Framing{b, std::move(*path), s.frameFollows};
    }
    camera = CameraTrack{std::move(segments), s.zoomEffect, s.effectStrength, std::move(framing)};

    // The camera movie and its bubble.
    // A camera movie that is a link to a file elsewhere is left out, as the package's other files are.
    if (folder && project.cameraLead &&
        entryInsideFolder(*folder, QStringLiteral("camera.mov")) != EntryKind::link)
        cameraVideo = QDir(*folder).filePath(QStringLiteral("camera.mov"));
    const CameraPlacement::Place home{s.cameraHorizontal, s.cameraVertical};
    cameraPlacement = CameraPlacement::fixed(home);
    if (s.showCamera && s.cameraAutoMove && cameraVideo) {
        RenderCache::PlacementInputs inputs{camera,       s.cursorSmoothing,     s.showCursor,
                                            s.cameraSize, s.cameraShape,         home,
                                            s.padding,    QSizeF(width, height), duration};
        std::optional<CameraPlacement> stored = cache ? cache->cameraPlacement(inputs) : std::nullopt;
        if (stored) {
            cameraPlacement = std::move(*stored);
        } else {
            cameraPlacement = CameraPlacement::automatic({s.cameraSize, s.cameraShape, home}, s.showCursor,
                                                         camera, cursor->xs, cursor->ys, layout, width,
                                                         height, duration, framingScale.value_or(1));
            if (cache) cache->storeCameraPlacement(std::move(inputs), cameraPlacement);
        }
    }

    // Cursor pictures.
    if (folder) {
        auto stored = cache ? cache->cursorArtwork(*folder) : nullptr;
        if (stored) {
            cursorShapes = *stored;
        } else {
            cursorShapes = loadCursorArtwork(*folder, log.shapes);
            if (cache) cache->storeCursorArtwork(*folder, cursorShapes);
        }
    }

    // The audio analysis. The cache may remember that there was none; the file is then read again,
    // since the editor writes it after measuring.
    std::optional<AudioAnalysis> analysis;
    if (folder) {
        if (cache) analysis = cache->audioAnalysis(*folder);
        if (!analysis) analysis = RenderCache::readAudioAnalysis(*folder);
    }

    if (soundServices.makeEvents)
        sounds = soundServices.makeEvents(log, edits, s.clickSounds, s.typingSounds);
    audioSources = project.audioSources.value_or(std::vector<AudioSource>{AudioSource::microphone});
    cameraLead = project.cameraLead.value_or(0);
    if (s.showShortcuts) {
        std::ranges::copy_if(log.shortcuts, std::back_inserter(shortcuts),
                             [this](const ShortcutPress& p) { return insideKeptRange(edits, p.time); });
    }
    transitions = TransitionWindow::windows(edits, s.transition);
    if (cameraVideo) cameraMoments = normalized(s.cameraMoments, duration);
    if (soundServices.voiceSettings)
        voice = soundServices.voiceSettings(s.enhanceVoice, s.reduceNoise,
                                            analysis ? analysis->microphone : std::nullopt);

    // Music plays only when its file is in the package; the heard speech that ducks it is worked
    // out either way.
    if (folder && s.music) {
        if (auto path = packageFile(*folder, s.music->file)) {
            musicURL = std::move(path);
            music = s.music;
        }
    }
    if (s.music && s.music->ducks && soundServices.speechRanges && soundServices.heardRanges) {
        const std::vector<ClosedRange> speech =
            analysis ? soundServices.speechRanges(analysis->mixed, 0.25, 0.5) : std::vector<ClosedRange>{};
        heard = soundServices.heardRanges(speech, edits);
    }

    if (folder && s.logo) {
        logoURL = packageFile(*folder, s.logo->file);
    }
    if (folder && s.backgroundKind == BackgroundKind::wallpaper && s.wallpaper)
        wallpaperURL = packageFile(*folder, *s.wallpaper);
}

std::optional<TransitionWindow> RenderPlan::transitionWindow(double t) const {
    if (const TransitionWindow* window = TransitionWindow::at(transitions, t)) return *window;
    return std::nullopt;
}

double RenderPlan::cameraVisibility(double t) const {
    double visibility = 1;
    for (const ClosedRange& span : edits.cardAndFastSpans()) {
        if (span.lower <= t && t <= span.upper) return 0;
        const double distance = t < span.lower ? span.lower - t : t - span.upper;
        visibility = std::min(visibility, smootherstep(std::clamp(distance / 0.3, 0.0, 1.0)));
    }
    return visibility;
}

} // namespace nembor
