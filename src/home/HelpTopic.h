#pragma once

// The topics of the help window, in the order of its sidebar, with their titles, symbols and search
// words, and the rules of its search field: which topics a query lists and which topic is selected
// after the query changes.
//
// Pure functions; any thread may call them (the texts are translated with the current locale).

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace nembor {

enum class HelpTopic {
    gettingStarted,
    recording,
    guides,
    zoom,
    cursor,
    camera,
    sounds,
    voice,
    background,
    looks,
    text,
    callouts,
    captions,
    trim,
    hide,
    exportVideo, // stored and searched as "export"
    projects,
    shortcuts,
    privacy,
};

inline constexpr std::array allHelpTopics{
    HelpTopic::gettingStarted, HelpTopic::recording, HelpTopic::guides, HelpTopic::zoom,
    HelpTopic::cursor,         HelpTopic::camera,    HelpTopic::sounds, HelpTopic::voice,
    HelpTopic::background,     HelpTopic::looks,     HelpTopic::text,   HelpTopic::callouts,
    HelpTopic::captions,       HelpTopic::trim,      HelpTopic::hide,   HelpTopic::exportVideo,
    HelpTopic::projects,       HelpTopic::shortcuts, HelpTopic::privacy};

// The case's own name ("gettingStarted", "export"), never translated.
QString rawValue(HelpTopic topic);
QString title(HelpTopic topic);
// The symbol name of the topic's icon (SystemSymbol).
QString symbol(HelpTopic topic);
// Search words separated by spaces.
QString keywords(HelpTopic topic);
// Title, raw value and keywords, joined by single spaces.
QString searchText(HelpTopic topic);

// The topics a search lists, in sidebar order: all of them for a query that is empty after
// trimming spaces and tabs, else those whose lower-cased search text holds the lower-cased query.
std::vector<HelpTopic> matchingTopics(const QString& search);

// The selection after the search text changed: kept when it is listed, else the first listed
// topic; unchanged when nothing is listed.
std::optional<HelpTopic> selectionAfterSearch(std::optional<HelpTopic> selection, const QString& search);

} // namespace nembor
