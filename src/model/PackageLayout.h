#pragma once

// The fixed names inside a project package, a folder with the extension "kavrelnembor". Every
// file lies at the top level of the package.

namespace nembor::PackageLayout {

inline constexpr const char* extension = "kavrelnembor";     // a video project's package
inline constexpr const char* guideExtension = "kavrelguide"; // a guide's package

inline constexpr const char* projectFile = "project.json"; // the Project record
inline constexpr const char* styleFile = "style.json";     // the project style, every edit
inline constexpr const char* pointerFile = "pointer.json"; // the pointer log
inline constexpr const char* windowsFile = "windows.json"; // the window log
inline constexpr const char* audioLevelsFile = "audio-levels.json";
inline constexpr const char* recordingFile = "recording.mov"; // the screen with its audio tracks
inline constexpr const char* cameraFile = "camera.mov";       // the camera, when one was kept
inline constexpr const char* thumbnailFile = "thumbnail.jpg";
inline constexpr const char* cursorFilePrefix = "cursor-"; // then the cursor shape's number, ".png"
inline constexpr const char* sessionFile = "session.json"; // only while a capture runs
inline constexpr const char* guideFolder = "Guide";        // a guide captured with the video

} // namespace nembor::PackageLayout
