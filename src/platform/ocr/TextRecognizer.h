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

struct RecognizedText {
    QString text; // the most likely reading of the line, as recognised (untrimmed)
    // The line's bounding box in fractions of the picture, origin at the bottom-left corner, y
    // upward: box.y() is its lower edge, box.y() + box.height() its upper edge.
    QRectF box;
};

// The lines of text in the picture, in reading order; an empty list when there is none. Fails with
// a sentence when no engine can be made (the model is not installed) or recognition fails.
std::expected<std::vector<RecognizedText>, QString> recognizeText(const QImage& picture);

} // namespace nembor
