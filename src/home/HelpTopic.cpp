#include "home/HelpTopic.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace nembor {

namespace {

QString topicTitle(const char* text) {
    //: Help topic
    return QCoreApplication::translate("HelpTopic", text);
}

QString topicKeywords(const char* text) {
    //: Help search: words that find this topic, separated by spaces
    return QCoreApplication::translate("HelpTopic", text,
                                       "Help search: words that find this topic, separated by spaces");
}

// Spaces and tabs only: a line break typed into the field counts as part of the query.
QString trimmedBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Each topic's stored name and symbol, in declaration order.
struct TopicNames {
    const char* raw;
    const char* symbol;
};
constexpr TopicNames topicNames[] = {
    {"gettingStarted", "sparkles"},    {"recording", "record.circle"}, {"guides", "list.number"},
    {"zoom", "plus.magnifyingglass"},  {"cursor", "cursorarrow"},      {"camera", "person.crop.rectangle"},
    {"sounds", "speaker.wave.2"},      {"voice", "waveform"},          {"background", "photo"},
    {"looks", "wand.and.stars"},       {"text", "textformat"},         {"callouts", "rectangle.dashed"},
    {"captions", "captions.bubble"},   {"trim", "scissors"},           {"hide", "eye.slash"},
    {"export", "square.and.arrow.up"}, {"projects", "folder"},         {"shortcuts", "keyboard"},
    {"privacy", "lock.shield"},
};
static_assert(std::size(topicNames) == allHelpTopics.size());

} // namespace

QString rawValue(HelpTopic topic) {
    return QString::fromLatin1(topicNames[std::size_t(topic)].raw);
}

QString title(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::gettingStarted:
        return topicTitle("Getting Started");
    case HelpTopic::recording:
        return topicTitle("Recording");
    case HelpTopic::guides:
        return QCoreApplication::translate("HelpTopic", "Guides",
                                           "Help topic: step-by-step guides with screenshots");
    case HelpTopic::zoom:
        return topicTitle("Zoom, Tilt and Motion");
    case HelpTopic::cursor:
        return topicTitle("Cursor");
    case HelpTopic::camera:
        return topicTitle("Camera");
    case HelpTopic::sounds:
        return topicTitle("Click and Typing Sounds");
    case HelpTopic::voice:
        return topicTitle("Voice and Music");
    case HelpTopic::background:
        return topicTitle("Background and Frame");
    case HelpTopic::looks:
        return topicTitle("Looks, Cards and Brand");
    case HelpTopic::text:
        return topicTitle("Text");
    case HelpTopic::callouts:
        return QCoreApplication::translate("HelpTopic", "Callouts",
                                           "Help topic: boxes, arrows and notes on the screen");
    case HelpTopic::captions:
        return topicTitle("Captions");
    case HelpTopic::trim:
        return topicTitle("Trim, Cut and Speed");
    case HelpTopic::hide:
        return topicTitle("Hiding Private Details");
    case HelpTopic::exportVideo:
        return topicTitle("Exporting");
    case HelpTopic::projects:
        return topicTitle("Projects and Storage");
    case HelpTopic::shortcuts:
        return topicTitle("Keyboard Shortcuts");
    case HelpTopic::privacy:
        return topicTitle("Privacy");
    }
    return {};
}

QString symbol(HelpTopic topic) {
    return QString::fromLatin1(topicNames[std::size_t(topic)].symbol);
}

QString keywords(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::gettingStarted:
        return topicKeywords("start begin first welcome sample overview");
    case HelpTopic::recording:
        return topicKeywords(
            "record display window screen microphone audio voice computer system sound camera "
            "webcam bubble shadow corner move countdown stop permission fps frame rate 120 "
            "promotion refresh monitor");
    case HelpTopic::guides:
        return topicKeywords(
            "guide steps step-by-step screenshot sop training onboarding instructions add step "
            "click shortcut pause redact redaction arrow highlight crop pdf html web page markdown "
            "logo export video link");
    case HelpTopic::zoom:
        return topicKeywords(
            "zoom depth speed slow fast effect tilt 3d spring swing drift spotlight strength motion "
            "blur click pan vertical add delete move focus area");
    case HelpTopic::cursor:
        return topicKeywords(
            "cursor pointer mouse size smoothing click effect ripple shape hide still lean highlight halo");
    case HelpTopic::camera:
        return topicKeywords("camera webcam bubble face side by side full only screen layout moment "
                             "background blur studio person");
    case HelpTopic::sounds:
        return topicKeywords(
            "sound audio click typing keyboard keys volume mute mouse mechanical macbook gaming "
            "quiet studio light office clicky silent magic trackpad ergonomic tactile low-profile "
            "vintage typewriter recording");
    case HelpTopic::voice:
        return topicKeywords("voice microphone loud loudness noise hiss hum rumble enhance clean music song "
                             "background duck lower");
    case HelpTopic::background:
        return topicKeywords(
            "background gradient color colour padding corners shadow wallpaper picture photo image "
            "blur move moving animated motion");
    case HelpTopic::looks:
        return topicKeywords(
            "look looks preset style theme intro outro card title end thanks brand logo watermark "
            "font color colour button subscribe call to action link");
    case HelpTopic::text:
        return topicKeywords(
            "text title subtitle lower third label animation typewriter slide bounce pop word "
            "kinetic underline highlight marker");
    case HelpTopic::callouts:
        return topicKeywords(
            "callout box circle arrow spotlight number badge note annotation mark highlight");
    case HelpTopic::captions:
        return topicKeywords("captions subtitles transcript speech voice srt language style highlight word "
                             "bold shortcuts keyboard");
    case HelpTopic::trim:
        return topicKeywords(
            "trim cut split delete restore undo remove edit speed fast forward faster waiting wait "
            "pause pauses silence tighten transition fade zoom slide");
    case HelpTopic::hide:
        return topicKeywords("hide blur pixelate private email password redact");
    case HelpTopic::exportVideo:
        return topicKeywords(
            "export youtube shorts reels tiktok linkedin x twitter share mp4 4k vertical gif "
            "chapters timestamps");
    case HelpTopic::projects:
        return topicKeywords("project folder save icloud onedrive google drive nas cloud finder open");
    case HelpTopic::shortcuts:
        return topicKeywords("keyboard shortcuts keys command");
    case HelpTopic::privacy:
        return topicKeywords(
            "privacy data upload account tracking update updates count installation statistics "
            "anonymous review reviews rating");
    }
    return {};
}

QString searchText(HelpTopic topic) {
    return title(topic) + QLatin1Char(' ') + rawValue(topic) + QLatin1Char(' ') + keywords(topic);
}

std::vector<HelpTopic> matchingTopics(const QString& search) {
    const QString query = trimmedBlanks(search).toLower();
    std::vector<HelpTopic> topics;
    for (HelpTopic topic : allHelpTopics)
        if (query.isEmpty() || searchText(topic).toLower().contains(query)) topics.push_back(topic);
    return topics;
}

std::optional<HelpTopic> selectionAfterSearch(std::optional<HelpTopic> selection, const QString& search) {
    const auto topics = matchingTopics(search);
    if (topics.empty()) return selection;
    if (selection && std::ranges::find(topics, *selection) != topics.end()) return selection;
    return topics.front();
}

} // namespace nembor
