#include "model/TitleCardContent.h"

#include <QCoreApplication>

namespace nembor {

std::optional<TitleCardContent> TitleCardContent::make(TitleCard::Role role, const QString& fallbackTitle,
                                                       const TitleCard& card) {
    if (!card.isOn) return std::nullopt;
    TitleCardContent content;
    content.role = role;
    content.title = card.title.trimmed();
    if (content.title.isEmpty()) {
        content.title = role == TitleCard::Role::outro
                            //: Title of the outro card when the user gave none
                            ? QCoreApplication::translate("TitleCard", "Thanks for watching")
                            : fallbackTitle;
    }
    content.subtitle = card.subtitle.trimmed();
    content.length = card.length;
    content.action = card.action.trimmed();
    content.actionColor = card.actionColor;
    content.entrance = card.entrance.value_or(Entrance::none);
    return content;
}

} // namespace nembor
