#include "guides/GuideMarkdown.h"

#include "model/SafeFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nembor {

namespace {

const QString specialCharacters = QStringLiteral("\\`*_[]<>|~&!");
const QString imagesFolderName = QStringLiteral("images");
const QString logoFileName = QStringLiteral("logo.png");

std::expected<void, FileError> writePlainFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        //: A file of an exported guide could not be written; %1 is its name, %2 the system's reason
        return std::unexpected(
            FileError{QCoreApplication::translate("GuideExport", "“%1” could not be written: %2")
                          .arg(QFileInfo(path).fileName(), file.errorString())});
    }
    return {};
}

// A paragraph whose lines end in hard line breaks (a backslash before the line feed).
QString markdownParagraph(const QString& paragraph) {
    QStringList lines;
    for (const QString& line : paragraph.split(QLatin1Char('\n')))
        lines << escapeMarkdownBlock(line);
    return lines.join(QStringLiteral("\\\n"));
}

void addBlock(QString& text, const QString& block) {
    text += block;
    text += QStringLiteral("\n\n");
}

void addParagraphs(QString& text, const QString& source) {
    for (const QString& paragraph : guideParagraphs(source))
        addBlock(text, markdownParagraph(paragraph));
}

QString pictureDescription(qint64 number) {
    //: Description of a step's picture for readers that cannot see it; %1 is the step number
    return QCoreApplication::translate("GuideExport", "Picture for step %1").arg(number);
}

} // namespace

QString escapeMarkdown(const QString& line) {
    QString out;
    out.reserve(line.size() + 8);
    for (const QChar c : line) {
        if (specialCharacters.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    // Block syntax counts after up to a few leading blanks, so the marks go after them.
    qsizetype start = 0;
    while (start < out.size() && (out[start] == QLatin1Char(' ') || out[start] == QLatin1Char('\t')))
        ++start;
    if (start < out.size()) {
        const QChar first = out[start];
        if (first == QLatin1Char('#') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('=')) {
            out.insert(start, QLatin1Char('\\'));
        } else if (first.isDigit() && first.unicode() < 128) {
            qsizetype end = start;
            while (end < out.size() && out[end].unicode() < 128 && out[end].isDigit())
                ++end;
            if (end < out.size() && (out[end] == QLatin1Char('.') || out[end] == QLatin1Char(')')))
                out.insert(end, QLatin1Char('\\'));
        }
    }
    // A run of "#" at the end of a heading line is read as a closing sequence and dropped.
    if (out.endsWith(QLatin1Char('#'))) {
        qsizetype runStart = out.size();
        while (runStart > 0 && out[runStart - 1] == QLatin1Char('#'))
            --runStart;
        if (runStart > 0 && out[runStart - 1] != QLatin1Char('\\')) out.insert(runStart, QLatin1Char('\\'));
    }
    return out;
}

QString escapeMarkdownBlock(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << escapeMarkdown(line);
    return lines.join(QLatin1Char('\n'));
}

QString markdownStepPictureName(qint64 number) {
    return QStringLiteral("step-%1.png").arg(number, 2, 10, QLatin1Char('0'));
}

QString guideMarkdown(const PreparedGuide& prepared) {
    QString text;
    if (prepared.logoPNG) addBlock(text, QStringLiteral("![](images/") + logoFileName + QLatin1Char(')'));
    addBlock(text, QStringLiteral("# ") + escapeMarkdownBlock(prepared.title));
    addParagraphs(text, prepared.introduction);
    for (const auto& step : prepared.steps) {
        const QString fallback = GuideStep::fallbackTitle(step.number);
        const QString heading =
            step.title == fallback ? fallback : fallback + QStringLiteral(": ") + step.title;
        addBlock(text, QStringLiteral("## ") + escapeMarkdownBlock(heading));
        addParagraphs(text, step.text);
        if (step.png)
            addBlock(text, QStringLiteral("![") + escapeMarkdownBlock(pictureDescription(step.number)) +
                               QStringLiteral("](images/") + markdownStepPictureName(step.number) +
                               QLatin1Char(')'));
    }
    return text;
}

std::expected<void, FileError> writeGuideMarkdown(const PreparedGuide& prepared, const QString& folder,
                                                  const QString& name) {
    const QDir dir(folder);
    const QString images = dir.filePath(imagesFolderName);
    if (!QDir().mkpath(images)) {
        //: A folder of an exported guide could not be made; %1 is its path
        return std::unexpected(FileError{
            QCoreApplication::translate("GuideExport", "The folder “%1” could not be created.").arg(images)});
    }
    if (prepared.logoPNG) {
        if (auto written = writePlainFile(QDir(images).filePath(logoFileName), *prepared.logoPNG); !written)
            return written;
    }
    for (const auto& step : prepared.steps) {
        if (!step.png) continue;
        if (auto written =
                writePlainFile(QDir(images).filePath(markdownStepPictureName(step.number)), *step.png);
            !written)
            return written;
    }
    return writePlainFile(dir.filePath(safeFileName(name) + QStringLiteral(".md")),
                          guideMarkdown(prepared).toUtf8());
}

} // namespace nembor
