#include "guide-editor-ui/GuideEditorRules.h"

namespace nembor {

CentrePane centrePane(bool hasSteps, const std::optional<GuideStep>& selected, bool pictureMissing) {
    if (!hasSteps) return CentrePane::noSteps;
    if (!selected) return CentrePane::cover;
    if (!selected->image) return CentrePane::noPicture;
    return pictureMissing ? CentrePane::pictureMissing : CentrePane::canvas;
}

bool toolPickerEnabled(const std::optional<GuideStep>& selected) {
    return selected && selected->image;
}

} // namespace nembor
