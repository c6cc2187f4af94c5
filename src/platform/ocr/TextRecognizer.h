#pragma once

// Text recognition on this computer: printed text found in a picture, line by line, with where
// each line lies. Backed by Tesseract 5 with its English model (tesseract-ocr-eng).
//
// Threads: any thread may call recognizeText; each thread gets its own engine on its first call,
// kept until the thread ends (loading one takes a moment, recognising with it does not). Engines
// are never shared, so calls from several threads run side by side.

#include <QImage>
#include <QRectF>
#include <QString>

#include <expected>
#include <vector>

namespace nembor {

// One word of a line, its box in the same fractions as the line's.
struct RecognizedWord {
    QString text;
    QRectF box;
    double confidence = 0; // how sure the recogniser is of the reading, 0 to 100
};

struct RecognizedText {
    QString text; // the most likely reading of the line, as recognised (untrimmed)
    // The line's bounding box in fractions of the picture, origin at the bottom-left corner, y
    // upward: box.y() is its lower edge, box.y() + box.height() its upper edge.
    QRectF box;
    std::vector<RecognizedWord> words; // the line's words, left to right
};

// Which way round the text of a picture is: dark letters on a light ground (a document, most
// controls), or light letters on a dark or coloured ground (a dark theme, a coloured button).
// The recogniser reads only dark letters, so a picture of light letters is read inverted.
enum class TextPolarity { darkOnLight, lightOnDark };

// How the text of a picture is laid out: lines anywhere on the picture (a screen), or one line
// that fills it (a control's title cut out of a screen; a lone character such as "=" is read too,
// which a search for lines passes over).
enum class TextLayout { sparse, line };

// The lines of text in the picture, in reading order; an empty list when there is none. Fails with
// a sentence when no engine can be made (the model is not installed) or recognition fails.
std::expected<std::vector<RecognizedText>, QString>
recognizeText(const QImage& picture, TextPolarity polarity = TextPolarity::darkOnLight,
              TextLayout layout = TextLayout::sparse);

} // namespace nembor
