#include "platform/ocr/TextRecognizer.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <memory>
#include <optional>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(ocrLog, "nembor.ocr")

const char* const language = "eng";

// Screen text is small for the recogniser, which reads best at a larger letter height: small
// pictures are read at twice their size.
int enlargement(const QImage& picture) {
    return std::max(picture.width(), picture.height()) <= 1024 ? 2 : 1;
}

struct Engine {
    std::unique_ptr<tesseract::TessBaseAPI> api;
    QString problem;
};

Engine makeEngine() {
    // The recogniser asks for fixed numbers of OpenMP threads; on a busy computer their waiting
    // turns a fraction of a second into most of a minute. Letting the runtime fit the number of
    // threads to the load (a setting of the calling thread) keeps recognition quick.
    omp_set_dynamic(1);
    Engine engine;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Diagnostics go to the developer log, not to the terminal.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(nullptr, language, tesseract::OEM_LSTM_ONLY) != 0) {
        qCWarning(ocrLog) << "the text recogniser could not load its model" << language;
        //: Text recognition is not available because its language data is not installed
        engine.problem = QCoreApplication::translate(
            "TextRecognizer", "Text recognition is not available: the English text model is not installed.");
        return engine;
    }
    api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    engine.api = std::move(api);
    return engine;
}

Engine& threadEngine() {
    thread_local Engine engine = makeEngine();
    return engine;
}

} // namespace

std::expected<std::vector<RecognizedText>, QString> recognizeText(const QImage& picture,
                                                                  TextPolarity polarity, TextLayout layout) {
    Engine& engine = threadEngine();
    if (!engine.api) return std::unexpected(engine.problem);
    if (picture.isNull()) return std::vector<RecognizedText>{};

    const int factor = enlargement(picture);
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (factor > 1) grey = grey.scaled(grey.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (polarity == TextPolarity::lightOnDark) grey.invertPixels();
    const double width = grey.width();
    const double height = grey.height();

    tesseract::TessBaseAPI& api = *engine.api;
    api.SetPageSegMode(layout == TextLayout::line ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_SPARSE_TEXT);
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(72 * factor);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        qCWarning(ocrLog) << "recognition failed on a picture of" << picture.size();
        //: Text recognition failed on a picture
        return std::unexpected(
            QCoreApplication::translate("TextRecognizer", "The text could not be recognised."));
    }

    // A box of the recogniser's pixels (origin at the top left) in fractions from the bottom left.
    const auto fractions = [&](int left, int top, int right, int bottom) {
        return QRectF(left / width, 1 - bottom / height, (right - left) / width, (bottom - top) / height);
    };
    std::vector<RecognizedText> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
            RecognizedText line{QString::fromUtf8(text.get()), fractions(left, top, right, bottom), {}};
            // The words of this line; the iterator ends on its last word, so the line's Next
            // below goes on with the next line.
            do {
                const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
                if (word && it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                    line.words.push_back({QString::fromUtf8(word.get()), fractions(left, top, right, bottom),
                                          it->Confidence(tesseract::RIL_WORD)});
            } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
                     it->Next(tesseract::RIL_WORD));
            lines.push_back(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

} // namespace nembor
