#pragma once

// The entries of the text recogniser's back-end module, nembor-ocr.so, which holds the code over
// Tesseract and is loaded the first time a picture is read (platform/core/BackendModule.h).

#include "platform/core/BackendModule.h"
#include "platform/ocr/TextRecognizer.h"

#define NEMBOR_OCR_ENTRIES(X) X(recognizeText, &::nembor::recognizeText)

NEMBOR_MODULE_ENTRIES(ocr, "ocr", NEMBOR_OCR_ENTRIES)
