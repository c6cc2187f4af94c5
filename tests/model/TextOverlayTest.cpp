#include "model/TextOverlay.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Style = TextOverlay::Style;
using Animation = TextOverlay::Animation;

TextOverlay overlay(Animation animation, double start, double end, QString text = u"Hello"_qs) {
    TextOverlay o = TextOverlay::newTitle(0, 100);
    o.animation = animation;
    o.start = start;
    o.end = end;
    o.text = std::move(text);
    return o;
}

QStringList pieceTexts(const QString& text) {
    QStringList out;
    for (const auto& r : TextAppearance::wordPieces(text))
        out << text.mid(r.start, r.length);
    return out;
}

TEST(TextOverlay, NewTitleFitsInTheRecording) {
    struct Case {
        double time, duration, start, end;
    };
    const Case cases[] = {
        {9, 10, 9, 10}, {20, 10, 9.5, 10}, {-1, 10, 0, 3}, {0.2, 0.3, 0, 0.3}, {2, 10, 2, 5}};
    for (const auto& c : cases) {
        const TextOverlay o = TextOverlay::newTitle(c.time, c.duration);
        EXPECT_DOUBLE_EQ(o.start, c.start) << c.time << " of " << c.duration;
        EXPECT_DOUBLE_EQ(o.end, c.end) << c.time << " of " << c.duration;
    }
    const TextOverlay o = TextOverlay::newTitle(1, 10);
    EXPECT_EQ(o.text, u"Your Title"_qs);
    EXPECT_EQ(o.animation, Animation::pop);
    EXPECT_EQ(o.color, (RGBA{1, 1, 1, 1}));
    EXPECT_NE(o.id, TextOverlay::newTitle(1, 10).id);
}

TEST(TextOverlay, RestylingSetsPlacementRoleLineAndPlateColour) {
    TextOverlay name = TextOverlay::newTitle(0, 10);
    name.text = u"Ada"_qs;
    name.color = RGBA{0.5, 0.5, 0.5, 1};

    const TextOverlay lower = name.restyled(Style::lowerThird);
    EXPECT_EQ(lower.text, u"Ada\nRole or company"_qs);
    EXPECT_EQ(lower.horizontal, TextHorizontal::leading);
    EXPECT_EQ(lower.vertical, TextVertical::bottom);
    EXPECT_EQ(lower.color, (RGBA{0.1, 0.1, 0.12, 0.82}));

    const TextOverlay back = lower.restyled(Style::title);
    EXPECT_EQ(back.text, lower.text);
    EXPECT_EQ(back.color, (RGBA{1, 1, 1, 1}));
    EXPECT_EQ(back.vertical, TextVertical::middle);

    TextOverlay label = name.restyled(Style::label);
    label.color = RGBA{0, 0.4, 0, 1};
    const TextOverlay labelToLower = label.restyled(Style::lowerThird);
    EXPECT_EQ(labelToLower.color, label.color);
    EXPECT_EQ(label.vertical, TextVertical::top);
    EXPECT_EQ(name.restyled(Style::subtitle).color, name.color);
    EXPECT_EQ(name.restyled(Style::subtitle).vertical, TextVertical::bottom);

    name.text = u"Ada\nEngineer"_qs;
    EXPECT_EQ(name.restyled(Style::lowerThird).text, name.text);
}

TEST(TextOverlay, BaseLengthsAndEntranceLengths) {
    struct Case {
        const char* name;
        TextOverlay o;
        double base, entrance;
    };
    const Case cases[] = {
        {"fade", overlay(Animation::fade, 0, 5), 0.45, 0.45},
        {"fade 0.8 s", overlay(Animation::fade, 0, 0.8), 0.45, 0.315},
        {"slideIn", overlay(Animation::slideIn, 0, 5), 0.6, 0.6},
        {"bounce short", overlay(Animation::bounce, 0, 1), 0.8, 0.8 * 0.7 / 1.15},
        {"one word", overlay(Animation::words, 0, 5, u"Hello"_qs), 0.52, 0.52},
        {"two words", overlay(Animation::words, 0, 5, u"a b"_qs), 0.64, 0.64},
        {"five words", overlay(Animation::words, 0, 5, u"a b c d e"_qs), 0.1125 * 4 + 0.52, 0.97},
        {"no words", overlay(Animation::words, 0, 5, QString()), 0.52, 0.52},
        {"underline", overlay(Animation::underline, 0, 5), 0.85, 0.85},
        {"marker 5 letters", overlay(Animation::marker, 0, 5, u"Hello"_qs), 0.7, 0.7},
        {"marker 60 letters", overlay(Animation::marker, 0, 5, QString(60, u'x')), 1.35, 1.35},
        {"marker on a plate", overlay(Animation::marker, 0, 5).restyled(Style::label), 0.65, 0.65},
        {"typewriter 10", overlay(Animation::typewriter, 0, 5, QString(10, u'x')), 0.45, 0.45},
        {"typewriter 100 short", overlay(Animation::typewriter, 0, 0.4, QString(100, u'x')), 0.45,
         1.6 * 0.35},
        {"typewriter empty", overlay(Animation::typewriter, 0, 5, QString()), 0.45, 0.4},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.o.animationBaseLength(), c.base, 1e-12) << c.name;
        EXPECT_NEAR(c.o.animationDurations(), c.entrance, 1e-12) << c.name;
    }
}

TEST(TextOverlay, FadeEntranceAndExitTimes) {
    const TextOverlay fade = overlay(Animation::fade, 2, 5);
    struct Case {
        double t;
        double opacity;
    };
    for (const Case& c : {Case{2, 0}, Case{2.45, 1}, Case{3, 1}, Case{4.65, 1}, Case{5, 0}}) {
        const auto a = fade.appearance(c.t);
        ASSERT_TRUE(a) << c.t;
        EXPECT_NEAR(a->opacity, c.opacity, 1e-12) << c.t;
    }
    EXPECT_LT(fade.appearance(4.7)->opacity, 1);
    EXPECT_FALSE(fade.appearance(5.01));
    EXPECT_FALSE(fade.appearance(1.99));
    EXPECT_FALSE(overlay(Animation::fade, 3, 3).appearance(3));

    // 0.8 s long: in over 0.315 s, out over 0.245 s.
    const TextOverlay shortFade = overlay(Animation::fade, 0, 0.8);
    EXPECT_NEAR(shortFade.appearance(0.315)->opacity, 1, 1e-9);
    EXPECT_LT(shortFade.appearance(0.3)->opacity, 1);
    EXPECT_NEAR(shortFade.appearance(0.8 - 0.245)->opacity, 1, 1e-9);
    EXPECT_LT(shortFade.appearance(0.8 - 0.24)->opacity, 1);
}

TEST(TextOverlay, PopOvershootsAndSettles) {
    const TextOverlay pop = overlay(Animation::pop, 0, 10);
    const auto first = pop.appearance(0);
    EXPECT_DOUBLE_EQ(first->scale, 0.55);
    EXPECT_DOUBLE_EQ(first->opacity, 0);
    double largest = 0;
    for (double t = 0; t <= 0.45; t += 0.01)
        largest = std::max(largest, pop.appearance(t)->scale);
    EXPECT_GT(largest, 1.02);
    EXPECT_DOUBLE_EQ(pop.appearance(0.45)->scale, 1);
    EXPECT_DOUBLE_EQ(pop.appearance(5)->scale, 1);
}

TEST(TextOverlay, AnimationStatesAlongTheEntrance) {
    // Typewriter: all characters after C × m.
    const TextOverlay ten = overlay(Animation::typewriter, 0, 10, QString(10, u'x'));
    EXPECT_NEAR(ten.appearance(0.225)->reveal, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(ten.appearance(0.45)->reveal, 1);
    const TextOverlay hundred = overlay(Animation::typewriter, 0, 10, QString(100, u'x'));
    EXPECT_LT(hundred.appearance(1.5)->reveal, 1);
    EXPECT_DOUBLE_EQ(hundred.appearance(1.6)->reveal, 1);

    // Slide in from the side it stands on.
    TextOverlay slide = overlay(Animation::slideIn, 0, 10);
    EXPECT_NEAR(slide.appearance(0)->shift, -0.12, 1e-12);
    slide.horizontal = TextHorizontal::trailing;
    EXPECT_NEAR(slide.appearance(0)->shift, 0.12, 1e-12);
    EXPECT_DOUBLE_EQ(slide.appearance(0.6)->shift, 0);

    // Bounce falls from above and settles.
    const TextOverlay bounce = overlay(Animation::bounce, 0, 10);
    EXPECT_NEAR(bounce.appearance(0)->offset, 0.05, 1e-12);
    EXPECT_DOUBLE_EQ(bounce.appearance(0.8)->offset, 0);

    // Words pop in one after the other; afterwards the list is empty.
    const TextOverlay words = overlay(Animation::words, 0, 10, u"one two"_qs);
    const auto early = words.appearance(0.2);
    ASSERT_EQ(early->words.size(), 2u);
    EXPECT_NEAR(early->words[0].opacity, 0.5, 1e-12);
    EXPECT_EQ(early->words[1], (TextAppearance::Word{0, 0.6}));
    EXPECT_TRUE(words.appearance(0.64)->words.empty());

    // Underline draws from x = 0.35 to 0.85; the plate marker opens and fades its letters in.
    const TextOverlay underline = overlay(Animation::underline, 0, 10);
    EXPECT_DOUBLE_EQ(underline.appearance(0.3)->sweep, 0);
    EXPECT_NEAR(underline.appearance(0.6)->sweep, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(underline.appearance(0.85)->sweep, 1);
    const TextOverlay plate = overlay(Animation::marker, 0, 10).restyled(Style::lowerThird);
    const auto opening = plate.appearance(0.25);
    EXPECT_NEAR(opening->sweep, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(opening->letters, 0);
    EXPECT_DOUBLE_EQ(opening->opacity, 1);
    EXPECT_DOUBLE_EQ(plate.appearance(0.65)->letters, 1);
    const TextOverlay marker = overlay(Animation::marker, 0, 10, u"Hello"_qs);
    EXPECT_NEAR(marker.appearance(0.25 + 0.225)->sweep, 0.5, 1e-12);

    // Blur comes into focus.
    const TextOverlay blur = overlay(Animation::blur, 0, 10);
    EXPECT_NEAR(blur.appearance(0)->blur, 0.025, 1e-12);
    EXPECT_NEAR(blur.appearance(0)->scale, 1.06, 1e-12);
    EXPECT_EQ(*blur.appearance(5), TextAppearance{});
}

TEST(TextAppearance, WordPieces) {
    EXPECT_EQ(pieceTexts(u"Hello, world"_qs), (QStringList{u"Hello,"_qs, u"world"_qs}));
    EXPECT_EQ(pieceTexts(u"a well-known fact"_qs), (QStringList{u"a"_qs, u"well-known"_qs, u"fact"_qs}));
    EXPECT_EQ(pieceTexts(u"  \n\t "_qs), QStringList());
    EXPECT_EQ(pieceTexts(QString()), QStringList());
    EXPECT_EQ(pieceTexts(u"Go 😀 now"_qs), (QStringList{u"Go"_qs, u"😀"_qs, u"now"_qs}));

    // Japanese without spaces: several pieces that together give the sentence back.
    const QString japanese = u"私は東京に住んでいます。"_qs;
    const QStringList pieces = pieceTexts(japanese);
    EXPECT_GE(pieces.size(), 3);
    EXPECT_EQ(pieces.join(QString()), japanese);
    EXPECT_TRUE(pieces.last().endsWith(u"。"_qs)); // punctuation stays with its word
}

TEST(TextOverlay, JsonRoundTripAndOneBadOverlayCostsOnlyItself) {
    TextOverlay a = TextOverlay::newTitle(1, 10).restyled(Style::lowerThird);
    a.animation = Animation::marker;
    a.size = 1.4;
    const auto back = decodeJsonBytes<TextOverlay>(encodePackageJson(a));
    ASSERT_TRUE(back) << back.error().message().toStdString();
    EXPECT_EQ(*back, a);
    const QJsonObject object = toJson(a).toObject();
    EXPECT_EQ(object.keys().size(), 10);
    EXPECT_EQ(object[u"style"_qs], QJsonValue(u"lowerThird"_qs));
    EXPECT_EQ(object[u"horizontal"_qs], QJsonValue(u"leading"_qs));

    const TextOverlay b = TextOverlay::newTitle(4, 10);
    for (const char* key :
         {"id", "text", "style", "animation", "horizontal", "vertical", "color", "size", "start", "end"}) {
        QJsonObject missing = toJson(b).toObject();
        missing.remove(QString::fromLatin1(key));
        EXPECT_FALSE(decodeJson<TextOverlay>(missing)) << key;
    }
    QJsonObject unknown = toJson(b).toObject();
    unknown[u"animation"_qs] = u"spin"_qs;
    EXPECT_FALSE(decodeJson<TextOverlay>(unknown));

    const QJsonArray list{toJson(a), unknown, toJson(b)};
    const auto read = JsonObjectReader::lossyListOf<TextOverlay>(list);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], a);
    EXPECT_EQ(read[1], b);
}

} // namespace
} // namespace nembor
