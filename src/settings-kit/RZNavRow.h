#pragma once

// A navigation row of the sidebar: the section's symbol (14 pt, accent, 17 × 17 pt frame), its
// 14 pt title (semibold when selected, cut with an ellipsis when too long), the attention dot 6 pt
// after the title when asked for. Exactly 32 pt high, 8 pt in on either side, on a rounded fill:
// accent at 16 % when selected, the highlight colour while hovered, else nothing.
//
// Threads: main thread only.

#include "settings-kit/RZShellTypes.h"

#include <QAbstractButton>

#include <functional>

namespace nembor {

class RZAttentionDot;
class RZText;

class RZNavRow : public QAbstractButton {
    Q_OBJECT
public:
    RZNavRow(const RZSection& section, bool selected, std::function<void()> action,
             QWidget* parent = nullptr);

    QString sectionID() const { return sectionID_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }
    // The fill behind the row now (transparent for none).
    QColor fillColor() const;
    RZText* titleLabel() const { return title_; }
    RZAttentionDot* dot() const { return dot_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString sectionID_;
    RZText* title_;
    RZAttentionDot* dot_ = nullptr;
    bool selected_ = false;
    bool hovered_ = false;
};

} // namespace nembor
