#include "model/CaptureMode.h"

#include <QCoreApplication>

namespace nembor {

namespace {
QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Recording", text, comment);
}
} // namespace

QString rawValue(CaptureMode mode) {
    switch (mode) {
    case CaptureMode::video:
        return QStringLiteral("video");
    case CaptureMode::guide:
        return QStringLiteral("guide");
    case CaptureMode::videoAndGuide:
        return QStringLiteral("videoAndGuide");
    }
    return QStringLiteral("video");
}

std::optional<CaptureMode> captureModeFromRawValue(const QString& raw) {
    for (CaptureMode mode : allCaptureModes)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

QString title(CaptureMode mode) {
    switch (mode) {
    case CaptureMode::video:
        return tr("Record Video", "Home window mode");
    case CaptureMode::guide:
        return tr("Create Guide", "Home window mode: step-by-step screenshots");
    case CaptureMode::videoAndGuide:
        return tr("Video + Guide", "Home window mode: a video and a guide at once");
    }
    return {};
}

QString help(CaptureMode mode, bool stepsOnClick) {
    switch (mode) {
    case CaptureMode::video:
        return tr("Records the display or window you choose. Clicks become smooth zooms.",
                  "Home window: what the video mode does");
    case CaptureMode::guide:
        return stepsOnClick ? tr("Takes a screenshot of the display or window you choose for each step: when "
                                 "you click, or "
                                 "with Add Step. No video, sound or typing is recorded.",
                                 "Home window: what the guide mode does when clicks take steps")
                            : tr("Takes a screenshot of the display or window you choose each time you use "
                                 "Add Step. No "
                                 "video, sound or typing is recorded.",
                                 "Home window: what the guide mode does when only Add Step takes steps");
    case CaptureMode::videoAndGuide:
        return stepsOnClick
                   ? tr("Records a video of the display or window you choose, and adds a step linked to that "
                        "moment "
                        "when you click or use Add Step.",
                        "Home window: what the video and guide mode does when clicks take steps")
                   : tr("Records a video of the display or window you choose, and adds a step linked to that "
                        "moment "
                        "each time you use Add Step.",
                        "Home window: what the video and guide mode does when only Add Step takes steps");
    }
    return {};
}

QString displayButtonTitle(CaptureMode mode) {
    if (mode == CaptureMode::guide)
        return tr("Capture Display", "Home window button: guide of a whole display");
    return tr("Record Display", "Home window button: recording of a whole display");
}

QString windowButtonTitle(CaptureMode mode) {
    if (mode == CaptureMode::guide) return tr("Capture Window", "Home window button: guide of one window");
    return tr("Record Window", "Home window button: recording of one window");
}

} // namespace nembor
