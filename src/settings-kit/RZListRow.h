#pragma once

// A row of the shell's narrow list of sections: the section's symbol (15 pt, accent, in a 20 pt
// wide frame), its 16 pt title, the attention dot when asked for, a flexible space and a chevron.
// At least 48 pt high; the whole row takes clicks; no hover or selected look. Probe: "listRow".
//
// Threads: main thread only.

#include "settings-kit/RZShellTypes.h"

#include <QAbstractButton>

#include <functional>

namespace nembor {

class RZAttentionDot;

class RZListRow : public QAbstractButton {
    Q_OBJECT
public:
    RZListRow(const QString& title, const QString& symbol, std::optional<RZAttention> attention,
              std::function<void()> action, QWidget* parent = nullptr);

    RZAttentionDot* dot() const { return dot_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    RZAttentionDot* dot_ = nullptr;
};

} // namespace nembor
