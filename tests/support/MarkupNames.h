#pragma once

// Names and titles that look like markup, for the tests that check a window shows them as typed:
// a page that took them as rich text would draw big red letters and a red picture read from a file
// the test made, so a red pixel in what shows them is the fault.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <QWidget>

#include <vector>

namespace nembor::test {

// A name (fit for a file's name) and a title that look like markup. Read as rich text, the name is
// big red letters and asks for "secret.png"; the title draws the red picture at `picture` (made with
// makeRedPicture) and a sentence of its own.
inline QString markupName() {
    return QStringLiteral("<h1><font color=red>BIG RED<img src=secret.png>");
}
inline QString markupTitle(const QString& picture) {
    return QStringLiteral(
               "<img src=\"%1\" width=300 height=200><br>Please re-enter your password & <b>go</b>")
        .arg(picture);
}

// A red picture at path, the one markupTitle names.
inline bool makeRedPicture(const QString& path) {
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    return red.save(path, "PNG");
}

// Pixels of what shows on a widget that are plainly red (neither theme has any).
inline int redPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 190 && c.green() < 80 && c.blue() < 80) ++count;
        }
    return count;
}

// A document that notes every resource (picture, style sheet) its text asks for, and loads none.
class NotingDocument : public QTextDocument {
public:
    std::vector<QUrl> asked;

protected:
    QVariant loadResource(int, const QUrl& name) override {
        asked.push_back(name);
        return {};
    }
};

// What Qt makes of a text shown where it guesses the format (a tool tip, a label left at AutoText):
// its plain text and the resources it asks for.
struct Guessed {
    QString plain;
    std::vector<QUrl> asked;
};
inline Guessed asQtGuesses(const QString& text) {
    NotingDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    // Drawing the text is when its pictures are asked for.
    document.setTextWidth(400);
    QImage drawn(400, 400, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    document.drawContents(&painter);
    painter.end();
    return {document.toPlainText(), document.asked};
}

// The tool tip label shown now, nullptr when none.
inline QLabel* shownToolTip() {
    if (!QToolTip::isVisible()) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible()) return qobject_cast<QLabel*>(widget);
    return nullptr;
}

} // namespace nembor::test
