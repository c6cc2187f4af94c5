#include "model/TitleCard.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

RGBA TitleCard::defaultActionColor() {
    return RGBA::fromHex(QStringLiteral("#FF3B30"));
}

QStringList TitleCard::suggestedActions() {
    return {
        //: Suggested words for the outro card's button
        QCoreApplication::translate("TitleCard", "Subscribe"),
        //: Suggested words for the outro card's button
        QCoreApplication::translate("TitleCard", "Download"),
        //: Suggested words for the outro card's button
        QCoreApplication::translate("TitleCard", "Learn More"),
        //: Suggested words for the outro card's button
        QCoreApplication::translate("TitleCard", "Watch Next"),
    };
}

QJsonValue toJson(const TitleCard& card) {
    return JsonObjectWriter()
        .set("isOn", card.isOn)
        .set("title", card.title)
        .set("subtitle", card.subtitle)
        .set("length", card.length)
        .set("action", card.action)
        .set("actionColor", card.actionColor)
        .set("entrance", card.entrance);
}

JsonResult<TitleCard> fromJson(const QJsonValue& v, std::type_identity<TitleCard>) {
    JsonObjectReader r(v);
    if (!r.ok()) return std::unexpected(r.error());
    TitleCard card;
    card.isOn = r.value("isOn", false);
    card.title = r.value("title", QString());
    card.subtitle = r.value("subtitle", QString());
    card.length = std::clamp(r.value("length", TitleCard::defaultLength), TitleCard::minimumLength,
                             TitleCard::maximumLength);
    card.action = r.value("action", QString());
    card.actionColor = r.value("actionColor", TitleCard::defaultActionColor());
    card.entrance = readOptionalEntrance(r, "entrance");
    return card;
}

} // namespace nembor
