#pragma once

// The entries of the speech recogniser's back-end module, nembor-speech.so, which holds the code
// over PocketSphinx and is loaded the first time a recogniser is opened
// (platform/core/BackendModule.h).

#include "platform/core/BackendModule.h"
#include "platform/speech/SpeechRecognizer.h"

#define NEMBOR_SPEECH_ENTRIES(X)                                                                             \
    X(open, &::nembor::SpeechRecognizer::open)                                                               \
    X(wordOf, &::nembor::SpeechRecognizer::wordOf)

NEMBOR_MODULE_ENTRIES(speech, "speech", NEMBOR_SPEECH_ENTRIES)
