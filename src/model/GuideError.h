#pragma once

// Failures of the guide subsystem, each with a sentence for the user.
//
// Header-only: the project model reports an unreadable picture with it and reads guide documents
// that may be too new, and the model does not link the guides library.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace nembor {

struct GuideError {
    enum Kind {
        missingImages,   // pictures of the steps in `stepNumbers` are gone or unreadable
        newerVersion,    // "guide.json" was written by a newer version
        unreadableImage, // a picture the user chose cannot be read
    };

    Kind kind = unreadableImage;
    std::vector<int> stepNumbers; // 1-based, in step order; only for missingImages

    GuideError(Kind k, std::vector<int> numbers = {}) : kind(k), stepNumbers(std::move(numbers)) {}

    bool operator==(const GuideError&) const = default;
};

inline QString message(const GuideError& error) {
    switch (error.kind) {
    case GuideError::missingImages: {
        QStringList numbers;
        for (int n : error.stepNumbers)
            numbers << QString::number(n);
        if (numbers.isEmpty())
            //: Export of a guide failed because a step picture is gone
            return QCoreApplication::translate(
                "GuideError", "A picture is missing. Replace it or delete the step, then export again.");
        //: Export of a guide failed because step pictures are gone; %1 lists the step numbers
        return QCoreApplication::translate(
                   "GuideError",
                   "A picture is missing (step %1). Replace it or delete the step, then export again.")
            .arg(numbers.join(QStringLiteral(", ")));
    }
    case GuideError::newerVersion:
        //: A guide document written by a later version of the application
        return QCoreApplication::translate(
            "GuideError",
            "This guide was made with a newer version of Kavrel Nembor. Update Kavrel Nembor to open it.");
    case GuideError::unreadableImage:
        //: A chosen picture file could not be opened as a picture
        return QCoreApplication::translate("GuideError", "The picture could not be read.");
    }
    return {};
}

} // namespace nembor
