#include "window-kit/SymbolIcon.h"

#include "platform/icons/SystemSymbol.h"

namespace nembor {

QIcon symbolIcon(const QString& symbol, const QPalette& palette, int size) {
    QIcon icon;
    const QPixmap normal = symbolPixmap(symbol, size, palette.color(QPalette::Active, QPalette::ButtonText));
    if (normal.isNull()) return icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(symbolPixmap(symbol, size, palette.color(QPalette::Disabled, QPalette::ButtonText)),
                   QIcon::Disabled);
    return icon;
}

} // namespace nembor
