#pragma once

// A recognised word with its times. A plain value; any thread may use it.

#include <QString>

#include <vector>

namespace nembor {

struct CaptionWord {
    QString text; // as shown, punctuation attached
    double start = 0;
    double end = 0;
    bool spaceBefore = false; // a space goes before it when words are joined

    bool operator==(const CaptionWord&) const = default;
};

} // namespace nembor
