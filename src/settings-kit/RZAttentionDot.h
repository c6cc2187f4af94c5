#pragma once

// The orange 7 × 7 pt dot that marks a section needing the user's attention. Its help text is its
// tooltip; it is hidden from assistive technologies (the row that carries it gives the value).
// Probe: frame "attention", texts "attentionHelp" and "attentionAccessibility".
//
// Threads: main thread only.

#include "settings-kit/RZShellTypes.h"

#include <QWidget>

namespace nembor {

class RZAttentionDot : public QWidget {
    Q_OBJECT
public:
    explicit RZAttentionDot(const RZAttention& attention, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(7, 7); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace nembor
