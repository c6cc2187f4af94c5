#pragma once

// One developer log category per library, "nembor.<library>". Failures reach the user as a
// sentence returned as a value; these logs say what happened underneath (a codec's error text, the
// path that could not be moved). Off below warnings by default; turn one library on with
// QT_LOGGING_RULES="nembor.render.debug=true". Any thread may log.

#include <QLoggingCategory>

namespace nembor {

Q_DECLARE_LOGGING_CATEGORY(logPlatformCore)  // "nembor.platform.core"
Q_DECLARE_LOGGING_CATEGORY(logPlatformMedia) // "nembor.platform.media"
Q_DECLARE_LOGGING_CATEGORY(logPlatformImage) // "nembor.platform.image"
Q_DECLARE_LOGGING_CATEGORY(logPlatformGui)   // "nembor.platform.gui"
Q_DECLARE_LOGGING_CATEGORY(logModel)         // "nembor.model"
Q_DECLARE_LOGGING_CATEGORY(logRender)        // "nembor.render"
Q_DECLARE_LOGGING_CATEGORY(logComposition)   // "nembor.composition"
Q_DECLARE_LOGGING_CATEGORY(logSpeech)        // "nembor.speech"
Q_DECLARE_LOGGING_CATEGORY(logHiddenAreas)   // "nembor.hidden-areas"
Q_DECLARE_LOGGING_CATEGORY(logGuides)        // "nembor.guides"
Q_DECLARE_LOGGING_CATEGORY(logGuideEditor)   // "nembor.guide-editor"
Q_DECLARE_LOGGING_CATEGORY(logRecording)     // "nembor.recording"
Q_DECLARE_LOGGING_CATEGORY(logEditor)        // "nembor.editor"
Q_DECLARE_LOGGING_CATEGORY(logSettings)      // "nembor.settings"
Q_DECLARE_LOGGING_CATEGORY(logServices)      // "nembor.services"
Q_DECLARE_LOGGING_CATEGORY(logWindowKit)     // "nembor.window-kit"
Q_DECLARE_LOGGING_CATEGORY(logEditorUi)      // "nembor.editor-ui"
Q_DECLARE_LOGGING_CATEGORY(logInspector)     // "nembor.inspector"
Q_DECLARE_LOGGING_CATEGORY(logGuideEditorUi) // "nembor.guide-editor-ui"
Q_DECLARE_LOGGING_CATEGORY(logHome)          // "nembor.home"
Q_DECLARE_LOGGING_CATEGORY(logSettingsUi)    // "nembor.settings-ui"
Q_DECLARE_LOGGING_CATEGORY(logApp)           // "nembor.app"

} // namespace nembor
