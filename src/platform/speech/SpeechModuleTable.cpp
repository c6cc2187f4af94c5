#include "platform/speech/SpeechModule.h"

NEMBOR_MODULE_TABLE(speech, NEMBOR_SPEECH_ENTRIES)
