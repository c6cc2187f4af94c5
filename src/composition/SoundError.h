#pragma once

// Why a click or key sound, or one of its variants, could not be had.

#include "composition/CafFile.h"

#include <QString>

namespace nembor {

// The codes follow the file errors callers expect: no source, nothing written, an unusable source.
struct SoundError {
    enum class Code { noSuchFile, writeUnknown, readCorruptFile, readUnknown };
    Code code;
    QString message; // a sentence for the user
};

// The sound error that a caf file's error stands for.
SoundError soundErrorOf(const CafFile::Error& error);

} // namespace nembor
