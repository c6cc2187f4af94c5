#include "recording/CaptureSources.h"

#include <QCoreApplication>

#include <cmath>
#include <unistd.h>

namespace nembor {

QString WindowChoice::label() const {
    return title.isEmpty() ? appName : appName + QStringLiteral(" - ") + title;
}

const std::set<QString>& excludedWindowOwners() {
    static const std::set<QString> owners{
        QStringLiteral("com.apple.dock"),          QStringLiteral("com.apple.WindowManager"),
        QStringLiteral("com.apple.controlcenter"), QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.Spotlight"),     QStringLiteral("com.apple.wallpaper.agent")};
    return owners;
}

DisplayChoice displayChoice(const ScreenDisplay& display) {
    // A person's name for the display: the monitor's own, the laptop's panel, else "Display". The
    // output's name ("HDMI-1", "screen") names a connector, not a display.
    DisplayChoice choice{display, display.monitorName};
    static const QStringList builtInConnectors{QStringLiteral("eDP"), QStringLiteral("LVDS"),
                                               QStringLiteral("DSI")};
    if (choice.name.isEmpty())
        for (const QString& connector : builtInConnectors)
            if (display.name.startsWith(connector, Qt::CaseInsensitive))
                //: The name of a laptop's own screen
                choice.name = QCoreApplication::translate("nembor::Recording", "Built-in Display");
    //: The name of a display that has no name of its own.
    if (choice.name.isEmpty()) choice.name = QCoreApplication::translate("nembor::Recording", "Display");
    return choice;
}

std::optional<WindowChoice> windowChoice(const ScreenWindow& window, std::int64_t ownProcessId) {
    if (window.layer != 0 || !window.onScreen) return std::nullopt;
    if (window.frame.width() < 120 || window.frame.height() < 80) return std::nullopt;
    if (!window.hasOwner()) return std::nullopt;
    if (window.processId == ownProcessId) return std::nullopt;
    if (excludedWindowOwners().contains(window.applicationId)) return std::nullopt;
    WindowChoice choice;
    choice.window = window;
    choice.appName = window.applicationName.isEmpty() ? window.applicationId : window.applicationName;
    choice.title = window.title;
    return choice;
}

std::expected<std::pair<std::vector<DisplayChoice>, std::vector<WindowChoice>>, CaptureError>
loadCaptureSources() {
    auto content = readScreenContent(true);
    if (!content) return std::unexpected(content.error());
    std::vector<DisplayChoice> displays;
    for (const ScreenDisplay& d : content->displays)
        displays.push_back(displayChoice(d));
    std::vector<WindowChoice> windows;
    const std::int64_t own = getpid();
    for (const ScreenWindow& w : content->windows)
        if (auto choice = windowChoice(w, own)) windows.push_back(std::move(*choice));
    return std::pair{std::move(displays), std::move(windows)};
}

QSize thumbnailPixelSize(QSizeF windowSize) {
    const double longer = std::max(windowSize.width(), windowSize.height());
    const double scale = longer > 0 ? std::min(480.0 / longer, 1.0) : 1.0;
    return QSize(std::max(2, int(std::floor(windowSize.width() * scale * 2))),
                 std::max(2, int(std::floor(windowSize.height() * scale * 2))));
}

std::expected<QImage, CaptureError> captureWindowThumbnail(const ScreenWindow& window) {
    return captureWindowImage(window.id, thumbnailPixelSize(window.frame.size()));
}

std::optional<ScreenDisplay> bestScreen(const std::vector<ScreenDisplay>& displays, const QRectF& rect) {
    if (displays.empty()) return std::nullopt;
    std::size_t best = 0;
    double bestArea = -1;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const QRectF shared = rect.intersected(QRectF(displays[i].frame));
        const double area = shared.isEmpty() ? 0 : shared.width() * shared.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return displays[best];
}

std::optional<ScreenDisplay> bestScreen(const QRectF& rect) {
    auto content = readScreenContent(true);
    if (!content) return std::nullopt;
    return bestScreen(content->displays, rect);
}

RecordingDisplay recordingDisplay(const ScreenDisplay& display) {
    RecordingDisplay record;
    record.id = display.id;
    record.key = display.uuid ? display.uuid->toString(QUuid::WithoutBraces).toUpper()
                              : QStringLiteral("display-") + QString::number(display.id);
    record.name = displayChoice(display).name;
    record.choices =
        RecordingDisplay::frameRateChoices(std::llround(display.refreshRate), display.modeRefreshRates);
    return record;
}

std::vector<RecordingDisplay> allRecordingDisplays() {
    std::vector<RecordingDisplay> records;
    auto content = readScreenContent(true);
    if (!content) return records;
    for (const ScreenDisplay& d : content->displays)
        records.push_back(recordingDisplay(d));
    return records;
}

std::optional<RecordingDisplay> recordingDisplayContaining(const QRectF& rect) {
    auto content = readScreenContent(true);
    if (!content || content->displays.empty()) return std::nullopt;
    const QPoint centre = rect.center().toPoint();
    const std::uint32_t id = displayAt(*content, centre).value_or(content->displays.front().id);
    for (const ScreenDisplay& d : content->displays)
        if (d.id == id) return recordingDisplay(d);
    return std::nullopt;
}

} // namespace nembor
