#pragma once

// What the guide editor shows, decided from the model's values alone.
//
// Plain functions; any thread.

#include "model/GuideStep.h"

#include <optional>

namespace nembor {

// The centre pane: the empty guide's panel, the cover, a step's canvas, or a step's panel for a
// missing picture, a picture too large to show, a picture that could not be saved when the step
// was captured, or no picture.
enum class CentrePane { noSteps, cover, pictureMissing, canvas, noPicture, pictureTooLarge, pictureNotSaved };

// pictureTooLarge: the missing picture is there but holds more pixels than a picture may.
CentrePane centrePane(bool hasSteps, const std::optional<GuideStep>& selected, bool pictureMissing,
                      bool pictureTooLarge = false);

// The tool picker works on a selected step that has a picture (also a missing one).
bool toolPickerEnabled(const std::optional<GuideStep>& selected);

} // namespace nembor
