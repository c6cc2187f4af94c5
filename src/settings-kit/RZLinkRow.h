#pragma once

// A row that is a link: a 15 pt title in the accent colour across the row, underlined while the
// pointer is over it, and an optional 11 pt symbol in the secondary text colour at the trailing
// end. At least 30 pt high plus 8 pt above and below; the whole rectangle takes clicks.
//
// Threads: main thread only.

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace nembor {

class RZLinkRow : public QAbstractButton {
    Q_OBJECT
public:
    RZLinkRow(const QString& title, std::optional<QString> symbol, std::function<void()> action,
              QWidget* parent = nullptr);

    bool isHovered() const { return hovered_; }
    std::optional<QString> symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QFont titleFont() const;
    std::optional<QString> symbol_;
    bool hovered_ = false;
};

} // namespace nembor
