#include "platform/core/Logging.h"

namespace nembor {

Q_LOGGING_CATEGORY(logPlatformCore, "nembor.platform.core", QtWarningMsg)
Q_LOGGING_CATEGORY(logPlatformMedia, "nembor.platform.media", QtWarningMsg)
Q_LOGGING_CATEGORY(logPlatformImage, "nembor.platform.image", QtWarningMsg)
Q_LOGGING_CATEGORY(logPlatformGui, "nembor.platform.gui", QtWarningMsg)
Q_LOGGING_CATEGORY(logModel, "nembor.model", QtWarningMsg)
Q_LOGGING_CATEGORY(logRender, "nembor.render", QtWarningMsg)
Q_LOGGING_CATEGORY(logComposition, "nembor.composition", QtWarningMsg)
Q_LOGGING_CATEGORY(logSpeech, "nembor.speech", QtWarningMsg)
Q_LOGGING_CATEGORY(logHiddenAreas, "nembor.hidden-areas", QtWarningMsg)
Q_LOGGING_CATEGORY(logGuides, "nembor.guides", QtWarningMsg)
Q_LOGGING_CATEGORY(logGuideEditor, "nembor.guide-editor", QtWarningMsg)
Q_LOGGING_CATEGORY(logRecording, "nembor.recording", QtWarningMsg)
Q_LOGGING_CATEGORY(logEditor, "nembor.editor", QtWarningMsg)
Q_LOGGING_CATEGORY(logSettings, "nembor.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(logServices, "nembor.services", QtWarningMsg)
Q_LOGGING_CATEGORY(logWindowKit, "nembor.window-kit", QtWarningMsg)
Q_LOGGING_CATEGORY(logEditorUi, "nembor.editor-ui", QtWarningMsg)
Q_LOGGING_CATEGORY(logInspector, "nembor.inspector", QtWarningMsg)
Q_LOGGING_CATEGORY(logGuideEditorUi, "nembor.guide-editor-ui", QtWarningMsg)
Q_LOGGING_CATEGORY(logHome, "nembor.home", QtWarningMsg)
Q_LOGGING_CATEGORY(logSettingsUi, "nembor.settings-ui", QtWarningMsg)
Q_LOGGING_CATEGORY(logApp, "nembor.app", QtWarningMsg)

} // namespace nembor
