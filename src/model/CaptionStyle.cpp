#include "model/CaptionStyle.h"

namespace nembor {

QString captionStyleTitle(CaptionStyle style) {
    return caseTitle(style, "CaptionStyle");
}
QString captionStyleHelp(CaptionStyle style) {
    return caseHelp(style, "CaptionStyle");
}

} // namespace nembor
