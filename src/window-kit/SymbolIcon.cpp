#include "window-kit/SymbolIcon.h"

#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

namespace nembor {

namespace {

// The symbol's two pixmaps at the icon's size, made again whenever the colours they are drawn in
// change; the pixmap engine of a plain QIcon then scales and places them as it does for any icon.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(const QString& symbol, int size, const QPalette& palette)
        : symbol_(symbol), size_(size), madeDark_(themeIsDark(palette)), normal_(normalColour(palette)),
          disabled_(disabledColour(palette)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        current().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return current().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return current().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return current().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return current().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("nembor-symbol"); }
    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

private:
    static QColor normalColour(const QPalette& palette) {
        return palette.color(QPalette::Active, QPalette::ButtonText);
    }
    static QColor disabledColour(const QPalette& palette) {
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    }

    // The icon in the colours it is drawn in now.
    const QIcon& current() {
        const QPalette application = QGuiApplication::palette();
        const bool switched = themeIsDark(application) != madeDark_;
        const QColor normal = switched ? normalColour(application) : normal_;
        const QColor disabled = switched ? disabledColour(application) : disabled_;
        if (drawn_.isNull() || normal != drawnNormal_ || disabled != drawnDisabled_) {
            drawn_ = QIcon();
            drawn_.addPixmap(symbolPixmap(symbol_, size_, normal), QIcon::Normal);
            drawn_.addPixmap(symbolPixmap(symbol_, size_, disabled), QIcon::Disabled);
            drawnNormal_ = normal;
            drawnDisabled_ = disabled;
        }
        return drawn_;
    }

    QString symbol_;
    int size_;
    bool madeDark_;
    QColor normal_;
    QColor disabled_;
    QIcon drawn_;
    QColor drawnNormal_;
    QColor drawnDisabled_;
};

} // namespace

QIcon symbolIcon(const QString& symbol, const QPalette& palette, int size) {
    if (symbolPixmap(symbol, size, palette.color(QPalette::Active, QPalette::ButtonText)).isNull()) return {};
    return QIcon(new SymbolIconEngine(symbol, size, palette));
}

} // namespace nembor
