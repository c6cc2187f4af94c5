#pragma once

// What a capture session produces: the stored choice of the home window ("captureMode") with its
// texts. Pure functions; any thread may call them (the texts are translated with the current locale).

#include <QString>

#include <array>
#include <optional>

namespace nembor {

enum class CaptureMode { video, guide, videoAndGuide };

inline constexpr std::array allCaptureModes{CaptureMode::video, CaptureMode::guide,
                                            CaptureMode::videoAndGuide};

// The stored name ("captureMode" default, the session marker's "mode"): the case's own name.
QString rawValue(CaptureMode mode);
// Exactly one of the three stored names (letter case and blanks count); anything else is none.
std::optional<CaptureMode> captureModeFromRawValue(const QString& raw);

QString title(CaptureMode mode);
QString help(CaptureMode mode, bool stepsOnClick);
QString displayButtonTitle(CaptureMode mode);
QString windowButtonTitle(CaptureMode mode);

} // namespace nembor
