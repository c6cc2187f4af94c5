#pragma once

// Making an ordinary video project from a guide: one slide per step (the marked, cropped step
// picture over a blurred, darkened fill of itself) shown for as long as its words take to read,
// soft dissolves between slides, a pointer that glides to each step's click and clicks there, the
// step titles as labels and chapters, the step texts as captions and an intro card with the
// guide's title. The package holds "recording.mov" (silent H.264), "pointer.json",
// "project.json", "style.json" and "thumbnail.jpg", like a recorded project.
//
// Stateless functions; make() runs on a background thread on its own copy of the guide and writes
// only inside its new package.

#include "guides/GuideFailure.h"
#include "model/Guide.h"
#include "model/PointerLog.h"
#include "model/Project.h"
#include "model/ProjectStyle.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

namespace nembor {

class SettingsStore;

namespace GuideVideoMaker {

// One slide of the video.
struct Step {
    QImage picture; // exactly the video's size
    QString title;  // trimmed; the fallback "Step N" when empty
    QString text;   // trimmed
    // Where the step's click lands in the video frame, fractions from the top-left corner; absent
    // without a click, without a picture, or when the click lies outside the shown crop.
    std::optional<QPointF> click;
    double start = 0;  // seconds from the start of the video
    double length = 0; // seconds
};

inline constexpr int largestWidth = 3840;
inline constexpr QSize smallestSize{320, 200};
inline constexpr QSize sizeWithoutPictures{1920, 1200};
inline constexpr int framesPerSecond = 30;
inline constexpr double dissolveLength = 0.4; // seconds before the next slide's start
inline constexpr int dissolveFrames = 11;
inline constexpr int averageBitRate = 24'000'000;

// 0.32 s per word of the title and text together, plus 2.8 s, within 3.5 to 12 s.
double slideLength(const QString& title, const QString& text);

// The video size for the step pictures' sizes: the largest picture's size (scaled down to 3840
// wide), each side made even and at least 320 × 200; 1920 × 1200 without pictures.
QSize outputSize(const std::vector<QSize>& pictureSizes);

struct Slide {
    QImage picture;
    QRect pictureRect; // where the step picture lies in the slide, pixels from the top-left
};

// The slide of a step picture (or none) at the video size: the picture fitted whole in the middle
// over its own blurred, darkened fill; without a picture, the background colour.
Slide composeSlide(const std::optional<QImage>& picture, int width, int height);

// A picture of that size in the slides' background colour.
QImage solidFrame(int width, int height);

// Where a click on the step picture (fractions of the whole picture) lands in the video frame, or
// nothing when it lies outside the crop.
std::optional<QPointF> videoClick(QPointF click, const std::optional<GuideRect>& crop, QRect pictureRect,
                                  QSize videoSize);

// The opacity of the next slide over the current one in dissolve frame k (1 to 11).
double dissolveOpacity(int k);

// One frame of the movie: the slide `from` shown, with the slide `to` over it at `opacity`.
struct MovieFrame {
    double time = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    double opacity = 0;
    bool key = false; // a slide's own frame
};

// The frames the movie holds: each slide's first frame, the dissolve frames before the next slide
// and a closing frame 1/30 s before the end; nothing for no slides.
std::vector<MovieFrame> movieFrames(const std::vector<Step>& steps, double duration);

// Writes the slides as a silent H.264 QuickTime movie of `size` that lasts `duration`, encoding
// only the frames where the picture changes. A stop request ends the writing with an error; the
// partly written file is left for the caller.
GuideResult<void> writeMovie(const std::vector<Step>& steps, const QString& file, QSize size, double duration,
                             std::stop_token stop = {});

// The pointer's samples and clicks: it rests at the centre, glides to each click between 0.35 and
// 1.25 s into the slide and clicks at 1.45 s.
PointerLog pointerLog(const std::vector<Step>& steps, double duration);

// The caption cues of one step text, a line of at most 12 words of one sentence each, sharing the
// time from `from` to `to` by their characters.
std::vector<CaptionCue> captionCues(const QString& text, double from, double to);

// The stored style: the base style with a label, a chapter and captions per slide, captions shown
// when there are any, the intro card on with the guide's title, and typing sounds off.
ProjectStyle projectStyle(const std::vector<Step>& steps, const Guide& guide, const ProjectStyle& base);

// The base style of a new project: the saved new-project style in the store, or the default one.
ProjectStyle baseStyle(const SettingsStore& defaults);

// The project record of the video.
Project projectRecord(const Guide& guide, QSize videoSize, double duration);

// The slides of a guide whose files lie in `folder`.
std::vector<Step> makeSteps(const Guide& guide, const QString& folder, QSize* videoSize = nullptr);

struct MakeOptions {
    QString stagingFolder;                   // where the package is made
    const SettingsStore* defaults = nullptr; // the new-project style's store; none: the default style
    std::stop_token stop;
};

// Makes the video project of a guide whose files lie in `folder` and returns the new package's
// location in the staging folder. A guide without steps fails with GuideError::missingImages;
// a failure after the package was made removes it.
GuideResult<QString> make(const Guide& guide, const QString& folder, const MakeOptions& options);

} // namespace GuideVideoMaker
} // namespace nembor
