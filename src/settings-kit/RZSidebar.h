#pragma once

// The left column of the shell's wide layout: a scrolling list of navigation rows, one per section,
// 2 pt apart, inset 8 pt left, right and below and 54 pt (window chrome) or 14 pt (panel chrome) from
// the top; under it the support link (12 pt) and the application line (11 pt), at the bottom.
// While the list has the keyboard, Up and Down move the selection by one (no wrapping) and Home
// and End select the first and the last section. Probe: each row "nav".
//
// The selection lives in the binding; the sidebar writes it and then emits selectionWritten.
//
// Threads: main thread only.

#include "settings-kit/RZBinding.h"
#include "settings-kit/RZShellTypes.h"

#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace nembor {

class RZNavRow;

class RZSidebar : public QWidget {
    Q_OBJECT
public:
    RZSidebar(std::vector<RZSection> sections, RZBinding<QString> selection, RZChrome chrome,
              const QString& label, const RZFooter& footer, QWidget* parent = nullptr);

    // Shows the binding's current value as the selected row.
    void refreshSelection();
    const std::vector<RZNavRow*>& rows() const { return rows_; }
    QScrollArea* list() const { return list_; }

    // What a key does to the selection among sections with these ids: whether it counts as
    // handled, and the index to select (none: the selection stays).
    struct KeyResult {
        bool handled = false;
        std::optional<std::size_t> select;
    };
    static KeyResult keyResult(int key, const std::vector<QString>& ids, const QString& current);

    // Handles a key as the list does; returns whether it was handled.
    bool handleKey(int key);

Q_SIGNALS:
    void selectionWritten();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void select(const QString& id);
    std::vector<RZSection> sections_;
    RZBinding<QString> selection_;
    std::vector<RZNavRow*> rows_;
    QScrollArea* list_;
};

} // namespace nembor
