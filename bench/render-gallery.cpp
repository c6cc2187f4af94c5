// Renders a fixed set of text overlays and screen scenes to PNG files in a folder: every text
// style with every animation's layers at rest and part-way (sweeps, revealed letters, word
// pieces, scale, shift, blur, opacity), highlights, outlines and plain texts, and screen scenes
// with corners, shadow, zoom, tilt, motion blur and the spotlight. Two builds' folders compared
// file by file show whether a change to the renderers moved a pixel. Usage:
//   render-gallery OUT_DIR

#include "model/TextAppearance.h"
#include "model/TextOverlay.h"
#include "render/FrameRenderer.h"
#include "render/RenderPlan.h"
#include "render/TextRenderer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QUuid>

#include <cstdio>

namespace {

using namespace nembor;

constexpr double frameWidth = 640;
constexpr double frameHeight = 360;

QImage solid(int width, int height, QColor color) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// A striped picture, so that scaling, blurring and warping show.
QImage stripes(int width, int height) {
    QImage picture = solid(width, height, Qt::white);
    QPainter painter(&picture);
    for (int x = 0; x < width; x += 32)
        painter.fillRect(x, 0, 16, height, QColor(30, 60, 200));
    painter.fillRect(width / 4, height / 4, width / 2, height / 8, QColor(220, 40, 40));
    return picture;
}

struct Saver {
    QDir folder;
    int failures = 0;
    int saved = 0;
    void save(const QImage& picture, const QString& name) {
        if (picture.isNull() || !picture.save(folder.filePath(name + QStringLiteral(".png")), "PNG")) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(name));
            ++failures;
            return;
        }
        ++saved;
    }
};

void texts(Saver& out) {
    const QImage background = solid(int(frameWidth), int(frameHeight), QColor(70, 110, 160));
    const std::pair<TextOverlay::Style, const char*> styles[] = {
        {TextOverlay::Style::title, "title"},
        {TextOverlay::Style::subtitle, "subtitle"},
        {TextOverlay::Style::lowerThird, "lower-third"},
        {TextOverlay::Style::label, "label"}};
    const std::pair<TextOverlay::Animation, const char*> animations[] = {
        {TextOverlay::Animation::fade, "fade"},
        {TextOverlay::Animation::typewriter, "typewriter"},
        {TextOverlay::Animation::words, "words"},
        {TextOverlay::Animation::underline, "underline"},
        {TextOverlay::Animation::marker, "marker"}};
    const std::pair<QString, const char*> texts[] = {
        {QStringLiteral("Ship it today"), "one-line"},
        {QStringLiteral("Ada Quill\nLead engineer of the long titles"), "two-lines"}};
    const std::pair<RGBA, const char*> colors[] = {{RGBA{1, 1, 1, 1}, "white"},
                                                   {RGBA{0.1, 0.1, 0.3, 1}, "dark"}};

    for (const auto& [style, styleName] : styles)
        for (const auto& [animation, animationName] : animations)
            for (const auto& [text, textName] : texts)
                for (const auto& [color, colorName] : colors) {
                    TextOverlay overlay;
                    overlay.id = QUuid::createUuidV5(QUuid(), text);
                    overlay.text = text;
                    overlay.style = style;
                    overlay.animation = animation;
                    overlay.color = color;
                    overlay.horizontal = TextOverlay::Horizontal::leading;
                    overlay.vertical = TextOverlay::Vertical::bottom;
                    const QString stem = QStringLiteral("text-%1-%2-%3-%4")
                                             .arg(QLatin1String(styleName), QLatin1String(animationName),
                                                  QLatin1String(textName), QLatin1String(colorName));
                    TextAppearance rest;
                    out.save(TextRenderer::composite(overlay, rest, background, std::nullopt, frameWidth,
                                                     frameHeight),
                             stem + QStringLiteral("-rest"));
                    TextAppearance moving;
                    moving.opacity = 0.7;
                    moving.scale = 1.15;
                    moving.offset = 0.02;
                    moving.shift = -0.03;
                    moving.blur = 0.004;
                    moving.reveal = 0.45;
                    moving.sweep = 0.55;
                    moving.letters = 0.4;
                    for (int i = 0; i < 8; ++i)
                        moving.words.push_back({0.2 + 0.1 * i, 0.8 + 0.05 * i});
                    out.save(TextRenderer::composite(overlay, moving, background, std::nullopt, frameWidth,
                                                     frameHeight),
                             stem + QStringLiteral("-moving"));
                }

    // Options the captions and labels use: a highlighted word, outlines, plain text.
    TextOverlay caption;
    caption.text = QStringLiteral("the quick brown fox jumps");
    caption.style = TextOverlay::Style::subtitle;
    caption.color = RGBA{1, 1, 1, 1};
    TextRenderer::Extra extra;
    extra.highlight = TextRenderer::CharacterRange{4, 9};
    const auto drawn = [&](const TextRenderer::Extra& options) {
        const auto result = TextRenderer::render(caption, 14, options, frameWidth, frameHeight);
        return result ? result->image : QImage();
    };
    out.save(drawn(extra), QStringLiteral("caption-highlight"));
    extra.outlined = true;
    out.save(drawn(extra), QStringLiteral("caption-outlined"));
    extra.outlined = false;
    extra.plain = true;
    out.save(drawn(extra), QStringLiteral("caption-plain"));
    extra.plain = false;
    extra.kinetic = TextRenderer::Kinetic::words;
    const auto words = TextRenderer::render(caption, std::nullopt, extra, frameWidth, frameHeight);
    if (words)
        for (std::size_t i = 0; i < words->pieces.size(); ++i)
            out.save(words->pieces[i].image, QStringLiteral("caption-piece-%1").arg(i));
}

RenderPlan plainPlan() {
    RenderPlan plan;
    plan.style.padding = 0.1;
    plan.style.cornerRadius = 1;
    plan.style.shadow = 1;
    plan.style.motionBlur = 0;
    plan.style.showCursor = false;
    plan.edits = EditMap(EditList{}, 100, 0, 0);
    plan.cursor.reset();
    plan.purpose = RenderPlan::Purpose::exportFile;
    return plan;
}

ZoomSegment zoom(double scale, double from, double to, FocusPoint focus) {
    ZoomSegment segment;
    segment.zoomInStart = from;
    segment.zoomInEnd = to;
    segment.zoomOutStart = 90;
    segment.zoomOutEnd = 95;
    segment.scale = scale;
    segment.focus = focus;
    return segment;
}

void scenes(Saver& out) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    const QImage recording = stripes(1280, 720);
    const QImage background = solid(int(frameWidth), int(frameHeight), QColor(240, 200, 120));

    RenderPlan plan = plainPlan();
    out.save(renderer.scene(recording, plan, background, 5, frameWidth, frameHeight, 1),
             QStringLiteral("scene-rounded-shadow"));
    out.save(renderer.scene(recording, plan, QImage(), 5, frameWidth, frameHeight, 1),
             QStringLiteral("scene-no-background"));

    plan.camera.segments = {zoom(1.8, 1, 2, FocusPoint{0.3, 0.6})};
    out.save(renderer.scene(recording, plan, background, 50, frameWidth, frameHeight, 1),
             QStringLiteral("scene-zoomed"));

    plan.camera.effect = ZoomEffect::tilt;
    plan.camera.strength = 1;
    out.save(renderer.scene(recording, plan, background, 50, frameWidth, frameHeight, 1),
             QStringLiteral("scene-tilted"));
    out.save(renderer.scene(recording, plan, background, 1.5, frameWidth, frameHeight, 1),
             QStringLiteral("scene-tilting"));

    plan.camera.effect = ZoomEffect::spotlight;
    out.save(renderer.scene(recording, plan, background, 50, frameWidth, frameHeight, 1),
             QStringLiteral("scene-spotlight"));

    plan.camera.effect = ZoomEffect::none;
    plan.camera.segments = {zoom(3, 5, 5.3, FocusPoint{0.2, 0.5})};
    plan.style.motionBlur = 1;
    out.save(renderer.scene(recording, plan, background, 5.15, frameWidth, frameHeight, 2),
             QStringLiteral("scene-motion-blur"));
    plan.purpose = RenderPlan::Purpose::preview;
    out.save(renderer.scene(recording, plan, background, 5.15, frameWidth, frameHeight, 2),
             QStringLiteral("scene-motion-blur-preview"));
    plan.camera.effect = ZoomEffect::tilt;
    out.save(renderer.scene(recording, plan, background, 5.15, frameWidth, frameHeight, 2),
             QStringLiteral("scene-motion-blur-tilted"));
    out.save(renderer.scene(recording, plan, background, 5.15, 1280, 720, 2), QStringLiteral("scene-large"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Saver out{QDir(QString::fromLocal8Bit(argv[1]))};
    if (!out.folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "could not make %s\n", argv[1]);
        return 1;
    }
    texts(out);
    scenes(out);
    std::printf("%d pictures in %s\n", out.saved, argv[1]);
    return out.failures == 0 ? 0 : 1;
}
