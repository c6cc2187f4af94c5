#pragma once

// The rounded box that holds a group's rows: a surface-coloured rectangle with a 10 pt corner
// radius and a 1 pt separator-coloured line inside its edge, its rows 12 pt in from either side
// and stacked without spacing, with a 1 pt separator between neighbours. n shown rows get n − 1
// separators, re-laid whenever a row is added, removed, destroyed, shown or hidden.
//
// Threads: main thread only.

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace nembor {

// A 1 pt line in the separator colour, as wide as offered; hidden from assistive technologies.
class RZSeparator : public QWidget {
    Q_OBJECT
public:
    explicit RZSeparator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(0, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class RZBox : public QWidget {
    Q_OBJECT
public:
    explicit RZBox(QWidget* parent = nullptr);
    ~RZBox() override;

    void addRow(QWidget* row);
    void insertRow(int index, QWidget* row);
    // Takes a row out of the box (it is not deleted; the caller owns it again).
    void removeRow(QWidget* row);
    const std::vector<QWidget*>& rows() const { return rows_; }
    int separatorCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayRows();
    QVBoxLayout* layout_;
    std::vector<QWidget*> rows_;
    std::vector<RZSeparator*> separators_;
};

} // namespace nembor
