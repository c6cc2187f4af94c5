#include "guide-editor-ui/StepRowText.h"

#include <QRegularExpression>

namespace nembor {

QString stepRowTitle(const GuideStep& step, qint64 number) {
    const QString title = step.title.trimmed();
    if (!title.isEmpty()) return title;
    static const QRegularExpression lineBreaks(
        QStringLiteral("[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    for (const QString& line : step.text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) return trimmed;
        break; // only the first non-empty piece counts
    }
    return GuideStep::fallbackTitle(number);
}

QString stepRowAccessibleName(const GuideStep& step, qint64 number) {
    return GuideStep::fallbackTitle(number) + QStringLiteral(", ") + stepRowTitle(step, number);
}

} // namespace nembor
