#include "platform/ocr/OcrModule.h"

namespace nembor {

using module::ocr::call;
using module::ocr::Entry;

std::expected<std::vector<RecognizedText>, QString> recognizeText(const QImage& picture) {
    return call<Entry::recognizeText>(picture);
}

} // namespace nembor
