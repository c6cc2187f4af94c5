#pragma once

// A failed guide operation: its sentence for the user, and the guide error behind it when there
// is one (so callers and tests can tell which steps are missing pictures).

#include "model/GuideError.h"
#include "platform/core/Files.h"

#include <QString>

#include <expected>
#include <optional>

namespace nembor {

struct GuideFailure {
    QString message;
    std::optional<GuideError> guideError;

    GuideFailure(GuideError error) : message(nembor::message(error)), guideError(std::move(error)) {}
    GuideFailure(FileError error) : message(std::move(error.message)) {}
    explicit GuideFailure(QString sentence) : message(std::move(sentence)) {}
};

template <class T> using GuideResult = std::expected<T, GuideFailure>;

} // namespace nembor
