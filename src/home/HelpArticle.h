#pragma once

// The content of each help topic's article: a fixed sequence of blocks (paragraphs, bulleted and
// numbered lists, the shortcut table, a link). Texts may hold emphasis written between double
// asterisks, shown in bold; emphasisHtml turns such a text into escaped HTML.
//
// Pure functions; any thread may call them (the texts are translated with the current locale).

#include "home/HelpTopic.h"

#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace nembor {

struct HelpBlock {
    enum class Kind { paragraph, bullets, steps, shortcuts, link };
    Kind kind = Kind::paragraph;
    std::vector<QString> items;                    // one for a paragraph or a link's title
    std::vector<std::pair<QString, QString>> rows; // shortcuts: key combination, what it does
    QUrl url;                                      // a link's destination
};

std::vector<HelpBlock> helpArticle(HelpTopic topic);

// Escapes the text for HTML and shows **words** in bold; an unpaired "**" stays as written.
QString emphasisHtml(const QString& text);
// The text without the emphasis marks.
QString plainText(const QString& text);

} // namespace nembor
