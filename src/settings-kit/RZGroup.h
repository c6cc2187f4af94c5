#pragma once

// A titled group of rows: an optional header (a 13 pt semibold title, a spacer and an accessory),
// the rounded box that holds the rows, and an optional footer in the secondary-text look at
// 12.5 pt, 6 pt apart. The header shows when there is a title or an accessory; the footer only
// when there is one.
//
// Threads: main thread only.

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace nembor {

class RZBox;
class RZText;

class RZGroup : public QWidget {
    Q_OBJECT
public:
    // A null accessory or footer stands for none. The group takes ownership of both.
    explicit RZGroup(std::optional<QString> title = std::nullopt, QWidget* accessory = nullptr,
                     QWidget* footer = nullptr, QWidget* parent = nullptr);

    RZBox* box() const { return box_; }
    void addRow(QWidget* row);

    // The header and footer as laid out (null when absent).
    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    RZText* titleLabel() const { return title_; }

    // A footer made of one text in the footer look.
    static QWidget* footerText(const QString& text);

private:
    QWidget* header_ = nullptr;
    RZText* title_ = nullptr;
    RZBox* box_;
    QWidget* footer_ = nullptr;
};

} // namespace nembor
