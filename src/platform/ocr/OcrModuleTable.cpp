#include "platform/ocr/OcrModule.h"

NEMBOR_MODULE_TABLE(ocr, NEMBOR_OCR_ENTRIES)
