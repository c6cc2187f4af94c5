#pragma once

// A selectable plain text that wraps like a word-wrapped label and breaks a word wider than its
// line anywhere inside it (a long path, a file name of dashes and digits), where a label would let
// it run past its edge. Nothing is put into the text to make room for a break: what is shown,
// selected, copied and read aloud is the text as given.
//
// It looks like a label: no frame, no background, no scroll bars, the colour of its palette's
// WindowText; its height follows its width (heightForWidth), so a layout gives it every line.
// A mouse selects in it; it takes the focus only when clicked.
//
// Threads: main thread only.

#include <QTextEdit>

#include <map>

namespace nembor {

class WrappingText : public QTextEdit {
public:
    explicit WrappingText(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    // The alignment of every line (default: leading).
    void setTextAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void followPalette();
    void forgetHeights();

    mutable std::map<int, int> heights_; // heightForWidth's answers since the text or font last changed
};

} // namespace nembor
