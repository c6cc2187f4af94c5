#pragma once

// The kit's push button: a rounded rectangle with a 14 pt medium title on one line, 12 pt of
// room on either side and 4 pt above and below, at least 30 pt high, kept at its own size.
// The primary look fills with the theme's fill and writes in on-fill; the plain look is a
// bordered surface that turns to the highlight colour while pressed, with a red title for a
// destructive button. Half opacity when disabled. No animation on press.
//
// A button may carry a named symbol, drawn at 14 pt in the title's colour before the title (alone
// and centred when there is no title), and a colour well shows its colour as a swatch inside the
// border in place of a title.
//
// Threads: main thread only.

#include <QPushButton>

#include <optional>

namespace nembor {

class RZButton : public QPushButton {
    Q_OBJECT
public:
    explicit RZButton(const QString& title, bool primary = false, QWidget* parent = nullptr);

    bool isPrimary() const { return primary_; }
    void setPrimary(bool primary);
    // A button whose action destroys something (a plain one shows a red title).
    bool isDestructive() const { return destructive_; }
    void setDestructive(bool destructive);

    // The symbol drawn before the title; empty for none.
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    // The colour a colour well shows; nothing for an ordinary button.
    std::optional<QColor> swatch() const { return swatch_; }
    void setSwatch(std::optional<QColor> color);
    // Where the symbol and the swatch are drawn (empty when the button has none).
    QRectF symbolRect() const;
    QRectF swatchRect() const;

    // The colours the button paints with now.
    QColor fillColor() const;
    QColor titleColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool primary_;
    bool destructive_ = false;
    QString symbol_;
    std::optional<QColor> swatch_;
};

} // namespace nembor
