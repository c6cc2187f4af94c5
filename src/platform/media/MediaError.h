#pragma once

#include <QString>

namespace nembor {

// Why a movie could not be opened, read or written: one sentence for the user, naming the file.
struct MediaError {
    QString message;
};

} // namespace nembor
