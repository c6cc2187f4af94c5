#include "model/CaptionStyle.h"

#include <QCoreApplication>

namespace nembor {

QString captionStyleTitle(CaptionStyle style) {
    switch (style) {
    case CaptionStyle::classic:
        //: Caption style
        return QCoreApplication::translate("CaptionStyle", "Classic");
    case CaptionStyle::highlight:
        //: Caption style: the word being said is coloured
        return QCoreApplication::translate("CaptionStyle", "Highlight", "highlight.caption.style");
    case CaptionStyle::wordByWord:
        //: Caption style: words appear as they are said
        return QCoreApplication::translate("CaptionStyle", "Word by Word");
    case CaptionStyle::bold:
        //: Caption style: large bold letters, as in Shorts and Reels
        return QCoreApplication::translate("CaptionStyle", "Bold");
    }
    return {};
}

QString captionStyleHelp(CaptionStyle style) {
    switch (style) {
    case CaptionStyle::classic:
        //: Help text of the caption style Classic
        return QCoreApplication::translate("CaptionStyle", "White on a dark panel.");
    case CaptionStyle::highlight:
        //: Help text of the caption style Highlight
        return QCoreApplication::translate("CaptionStyle", "The word being said lights up.");
    case CaptionStyle::wordByWord:
        //: Help text of the caption style Word by Word
        return QCoreApplication::translate("CaptionStyle", "Words appear as they are said.");
    case CaptionStyle::bold:
        //: Help text of the caption style Bold
        return QCoreApplication::translate(
            "CaptionStyle", "Large bold letters with the word being said in colour, as in Shorts and Reels.");
    }
    return {};
}

} // namespace nembor
