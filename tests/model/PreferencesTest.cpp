#include "model/Preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace nembor {
namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(u"settings.conf"_qs);
    SettingsStore store{path};
    std::vector<Preferences::Appearance> applied;

    std::unique_ptr<Preferences> make() {
        return std::make_unique<Preferences>(store,
                                             [this](Preferences::Appearance a) { applied.push_back(a); });
    }
};

// Counts every change signal of the preferences by name.
struct SignalCounts {
    std::map<std::string, int> counts;
    explicit SignalCounts(Preferences& p) {
        QObject::connect(&p, &Preferences::appearanceChanged, [this] { ++counts["appearance"]; });
        QObject::connect(&p, &Preferences::playSoundsChanged, [this] { ++counts["playSounds"]; });
        QObject::connect(&p, &Preferences::countdownChanged, [this] { ++counts["countdown"]; });
        QObject::connect(&p, &Preferences::displayFrameRatesChanged,
                         [this] { ++counts["displayFrameRates"]; });
        QObject::connect(&p, &Preferences::recordTypingChanged, [this] { ++counts["recordTyping"]; });
        QObject::connect(&p, &Preferences::recordShortcutsChanged, [this] { ++counts["recordShortcuts"]; });
        QObject::connect(&p, &Preferences::guideCaptureAnimationChanged,
                         [this] { ++counts["guideCaptureAnimation"]; });
        QObject::connect(&p, &Preferences::newProjectStyleChanged, [this] { ++counts["newProjectStyle"]; });
    }
};

ProjectStyle styleWithContent() {
    ProjectStyle s;
    s.backgroundKind = BackgroundKind::wallpaper;
    s.wallpaper = u"beach.jpg"_qs;
    s.texts = {TextOverlay::newTitle(1, 10), TextOverlay::newTitle(3, 10), TextOverlay::newTitle(5, 10)};
    s.logo = ProjectLogo{u"logo.png"_qs};
    s.intro.title = u"Welcome"_qs;
    s.outro.title = u"Thanks"_qs;
    s.zooms = std::vector<ZoomEdit>{};
    s.music = BackgroundMusic{u"song.m4a"_qs, u"Song"_qs, 1, false};
    s.edits.splits = {2};
    s.chapters = {Chapter{QUuid::createUuid(), 1, u"a"_qs}};
    s.cameraMoments = {CameraMoment{QUuid::createUuid(), CameraMoment::Layout::screenOnly, 1, 2}};
    s.padding = 0.11;
    s.transition = CutTransition::slide;
    return s;
}

TEST(Preferences, NothingStoredGivesTheDefaults) {
    Fixture f;
    const auto p = f.make();
    EXPECT_EQ(p->appearance(), Preferences::Appearance::system);
    EXPECT_TRUE(p->playSounds());
    EXPECT_EQ(p->countdown(), 3);
    EXPECT_TRUE(p->displayFrameRates().empty());
    EXPECT_FALSE(p->recordTyping());
    EXPECT_FALSE(p->recordShortcuts());
    EXPECT_EQ(p->guideCaptureAnimation(), CaptureAnimationStyle::standard);
    EXPECT_EQ(p->newProjectStyle(), ProjectStyle{});
    EXPECT_TRUE(f.applied.empty());
    EXPECT_FALSE(QFile::exists(f.path)); // creation writes nothing
}

TEST(Preferences, StoredValuesReadByTheirOwnRules) {
    struct Case {
        const char* appearance;
        Preferences::Appearance expected;
    };
    for (const Case& c :
         {Case{"dark", Preferences::Appearance::dark}, Case{"light", Preferences::Appearance::light},
          Case{"Dark", Preferences::Appearance::system}, Case{"auto", Preferences::Appearance::system}}) {
        Fixture f;
        f.store.setText(u"appearance"_qs, QString::fromLatin1(c.appearance));
        EXPECT_EQ(f.make()->appearance(), c.expected) << c.appearance;
    }

    Fixture f;
    f.store.setText(u"countdown"_qs, u"five"_qs);
    f.store.setText(u"playSounds"_qs, u"maybe"_qs);
    f.store.setText(u"guideCaptureAnimation"_qs, u"flash_arc"_qs);
    f.store.setBytes(u"displayFrameRates"_qs, R"({"display-1": "30", "display-2": 60})");
    f.store.setBytes(u"newProjectStyle"_qs, "not json");
    auto p = f.make();
    EXPECT_EQ(p->countdown(), 3);
    EXPECT_TRUE(p->playSounds());
    EXPECT_EQ(p->guideCaptureAnimation(), CaptureAnimationStyle::flashArc);
    EXPECT_TRUE(p->displayFrameRates().empty());
    EXPECT_EQ(p->newProjectStyle(), ProjectStyle{});

    f.store.setBytes(u"displayFrameRates"_qs, R"({"display-1": 30, "ABC-UUID": 120})");
    f.store.setText(u"guideCaptureAnimation"_qs, u"flashArc"_qs);
    p = f.make();
    EXPECT_EQ(p->displayFrameRates(),
              (std::map<QString, std::int64_t>{{u"display-1"_qs, 30}, {u"ABC-UUID"_qs, 120}}));
    EXPECT_EQ(p->guideCaptureAnimation(), CaptureAnimationStyle::standard);
}

TEST(Preferences, DisplayFrameRateTakesTheBestOfferedRate) {
    Fixture f;
    const auto p = f.make();
    p->setDisplayFrameRate(144, u"a"_qs);
    p->setDisplayFrameRate(20, u"b"_qs);
    p->setDisplayFrameRate(50, u"c"_qs);
    struct Case {
        const char* key;
        std::vector<std::int64_t> choices;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"a", {24, 30, 60, 120}, 120},
        {"b", {24, 30, 60, 120}, 24},
        {"c", {}, 50},
        {"unknown", {24, 30, 60, 120}, 60}, // the display's default: 60 is offered
        {"unknown", {24, 30, 120}, 30},     // highest not above 60
        {"unknown", {90, 120}, 120},        // every choice above 60: the display's default is the last
        {"unknown", {}, 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p->displayFrameRate(QString::fromLatin1(c.key), c.choices), c.expected) << c.key;
    // The whole map is stored and read back on the next launch.
    EXPECT_EQ(f.make()->displayFrameRates(), p->displayFrameRates());
}

TEST(Preferences, SettersWriteEveryTimeAndAnnounceOnlyChanges) {
    Fixture f;
    const auto p = f.make();
    SignalCounts signalCounts(*p);
    int writes = 0;
    QObject::connect(&f.store, &SettingsStore::changed,
                     [&](const QString& key) { writes += key == u"countdown"_qs; });

    p->setCountdown(3);
    EXPECT_EQ(f.store.intValue(u"countdown"_qs), 3); // written although unchanged
    EXPECT_EQ(signalCounts.counts["countdown"], 0);
    p->setCountdown(5);
    EXPECT_EQ(signalCounts.counts["countdown"], 1);
    EXPECT_EQ(writes, 2);

    p->setAppearance(Preferences::Appearance::dark);
    EXPECT_EQ(f.store.textValue(u"appearance"_qs), u"dark"_qs);
    EXPECT_EQ(f.applied, std::vector<Preferences::Appearance>{Preferences::Appearance::dark});
    p->setGuideCaptureAnimation(CaptureAnimationStyle::flashArc);
    EXPECT_EQ(f.store.textValue(u"guideCaptureAnimation"_qs), u"flash_arc"_qs);
    p->setRecordTyping(true);
    p->setPlaySounds(false);

    p->setNewProjectStyle(ProjectStyle{});
    EXPECT_EQ(signalCounts.counts["newProjectStyle"], 0);
    EXPECT_TRUE(f.store.contains(u"newProjectStyle"_qs));
    p->changeNewProjectStyle([](ProjectStyle& s) { s.padding = 0.2; });
    EXPECT_EQ(signalCounts.counts["newProjectStyle"], 1);

    p->setDisplayFrameRate(60, u"display-1"_qs);
    p->setDisplayFrameRate(60, u"display-1"_qs);
    EXPECT_EQ(signalCounts.counts["displayFrameRates"], 2);

    const auto again = f.make();
    EXPECT_EQ(again->countdown(), 5);
    EXPECT_EQ(again->appearance(), Preferences::Appearance::dark);
    EXPECT_EQ(again->guideCaptureAnimation(), CaptureAnimationStyle::flashArc);
    EXPECT_TRUE(again->recordTyping());
    EXPECT_FALSE(again->playSounds());
    EXPECT_EQ(again->newProjectStyle().padding, 0.2);
}

TEST(Preferences, ReloadAssignsOnlyWhatDiffers) {
    Fixture f;
    const auto p = f.make();
    SignalCounts signalCounts(*p);
    // Another writer (settings synchronisation) rewrites the store behind the preferences' back.
    SettingsStore other(f.path);
    other.setInt(u"countdown"_qs, 10);
    other.setBytes(u"displayFrameRates"_qs, R"({"display-1": 30})");
    p->reload();
    EXPECT_EQ(p->countdown(), 10);
    EXPECT_TRUE(p->displayFrameRates().empty());
    EXPECT_EQ(signalCounts.counts, (std::map<std::string, int>{{"countdown", 1}}));
    EXPECT_TRUE(f.applied.empty());
}

TEST(Preferences, ChangesInTheSameStoreAreFollowed) {
    Fixture f;
    const auto p = f.make();
    SignalCounts signalCounts(*p);
    f.store.setText(u"appearance"_qs, u"light"_qs);
    f.store.setBool(u"recordShortcuts"_qs, true);
    f.store.setBytes(u"displayFrameRates"_qs, R"({"display-1": 30})");
    EXPECT_EQ(p->appearance(), Preferences::Appearance::light);
    EXPECT_EQ(f.applied, std::vector<Preferences::Appearance>{Preferences::Appearance::light});
    EXPECT_TRUE(p->recordShortcuts());
    EXPECT_TRUE(p->displayFrameRates().empty()); // only read at launch
    EXPECT_EQ(signalCounts.counts, (std::map<std::string, int>{{"appearance", 1}, {"recordShortcuts", 1}}));
}

TEST(Preferences, LaunchArgumentsDoNotUndoTheUsersChoice) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"s.conf"_qs), {u"nembor"_qs, u"-countdown"_qs, u"5"_qs});
    Preferences p(store, [](Preferences::Appearance) {});
    EXPECT_EQ(p.countdown(), 5);
    p.setCountdown(10);
    EXPECT_EQ(p.countdown(), 10);
}

TEST(Preferences, AppearanceTitles) {
    EXPECT_EQ(Preferences::title(Preferences::Appearance::system), u"Automatic"_qs);
    EXPECT_EQ(Preferences::title(Preferences::Appearance::light), u"Light"_qs);
    EXPECT_EQ(Preferences::title(Preferences::Appearance::dark), u"Dark"_qs);
}

TEST(NewProjectStyle, LookOnlyRemovesContentAndKeepsAppearance) {
    const ProjectStyle s = styleWithContent();
    const ProjectStyle look = NewProjectStyle::lookOnly(s);
    EXPECT_EQ(look.backgroundKind, BackgroundKind::gradient);
    EXPECT_FALSE(look.wallpaper.has_value());
    EXPECT_TRUE(look.texts.empty());
    EXPECT_FALSE(look.logo.has_value());
    EXPECT_FALSE(look.zooms.has_value());
    EXPECT_FALSE(look.music.has_value());
    EXPECT_EQ(look.edits, EditList{});
    EXPECT_TRUE(look.chapters.empty());
    EXPECT_TRUE(look.cameraMoments.empty());
    EXPECT_EQ(look.intro.title, QString());
    EXPECT_EQ(look.outro.title, u"Thanks"_qs);
    EXPECT_EQ(look.padding, 0.11);
    EXPECT_EQ(look.transition, CutTransition::slide);

    ProjectStyle colour;
    colour.backgroundKind = BackgroundKind::color;
    EXPECT_EQ(NewProjectStyle::lookOnly(colour).backgroundKind, BackgroundKind::color);
}

TEST(NewProjectStyle, DecodeUpgradesOlderDataAndStrips) {
    struct Case {
        const char* json;
        CutTransition transition;
        bool animate;
    };
    const Case cases[] = {
        {R"({"padding": 0.1})", CutTransition::fade, true},
        {R"({"transition": "none", "animateBackground": false})", CutTransition::none, false},
        {R"({"transition": "slide"})", CutTransition::slide, true},
        // An unreadable value under one of the two keys makes both take a new project's values.
        {R"({"transition": "whoosh", "animateBackground": false})", CutTransition::fade, true},
        {R"({"transition": "none", "animateBackground": "no"})", CutTransition::fade, true},
    };
    for (const auto& c : cases) {
        const auto s = NewProjectStyle::decode(QByteArray(c.json));
        ASSERT_TRUE(s.has_value()) << c.json;
        EXPECT_EQ(s->transition, c.transition) << c.json;
        EXPECT_EQ(s->animateBackground, c.animate) << c.json;
    }
    EXPECT_FALSE(NewProjectStyle::decode("[1]").has_value());
    EXPECT_FALSE(NewProjectStyle::decode("").has_value());

    const auto stripped = NewProjectStyle::decode(*encodeStyleJson(styleWithContent(), JsonForm::compact));
    EXPECT_EQ(stripped, NewProjectStyle::lookOnly(styleWithContent()));
}

TEST(NewProjectStyle, SaveWritesTheStrippedStyleAndKeepsOldDataOnFailure) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"s.conf"_qs));
    NewProjectStyle::save(store, styleWithContent());
    const QByteArray saved = *store.bytesValue(u"newProjectStyle"_qs);
    EXPECT_EQ(NewProjectStyle::decode(saved), NewProjectStyle::lookOnly(styleWithContent()));

    ProjectStyle broken;
    broken.padding = std::numeric_limits<double>::infinity();
    NewProjectStyle::save(store, broken);
    EXPECT_EQ(store.bytesValue(u"newProjectStyle"_qs), saved);
}

} // namespace
} // namespace nembor
