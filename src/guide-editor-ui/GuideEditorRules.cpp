#include "guide-editor-ui/GuideEditorRules.h"

namespace nembor {

CentrePane centrePane(bool hasSteps, const std::optional<GuideStep>& selected, bool pictureMissing,
                      bool pictureTooLarge) {
    if (!hasSteps) return CentrePane::noSteps;
    if (!selected) return CentrePane::cover;
    if (!selected->image) return selected->imageFailure ? CentrePane::pictureNotSaved : CentrePane::noPicture;
    if (!pictureMissing) return CentrePane::canvas;
    return pictureTooLarge ? CentrePane::pictureTooLarge : CentrePane::pictureMissing;
}

bool toolPickerEnabled(const std::optional<GuideStep>& selected) {
    return selected && selected->image;
}

} // namespace nembor
