#include "settings-kit/PlainText.h"

#include <QLabel>

namespace nembor {

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    // A paragraph that keeps the text's own line breaks and spaces, as a plain tool tip would.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainMenuText(const QString& text) {
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void showAsPlainText(QMessageBox* alert) {
    alert->setTextFormat(Qt::PlainText);
    // The informative text has a label of its own that QMessageBox leaves guessing.
    for (QLabel* label : alert->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

void showPlainAlert(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) {
    QMessageBox alert(icon, title, text, QMessageBox::Ok, parent);
    showAsPlainText(&alert);
    alert.exec();
}

} // namespace nembor
