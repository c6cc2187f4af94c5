#include "render/TransitionWindow.h"

#include "model/Easing.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using T = CutTransition;
using W = TransitionWindow;
constexpr double tick = 1.0 / 600;

// A map laid out by hand: the ranges end to end after the intro, a cut before every range that
// does not continue the previous one.
struct Piece {
    double start, end, outputLength;
    bool continuesPrevious = false;
};

} // namespace

// Readable failures.
void PrintTo(const TransitionWindow& w, std::ostream* os) {
    *os << "(start " << w.start << ", length " << w.length * 600 << "/600, kind " << int(w.kind.kind)
        << " frozen " << w.kind.frozenAt << ", transition " << jsonText(w.transition) << ")";
}

namespace {

EditMap mapOf(std::vector<Piece> pieces, double intro = 0, double outro = 0) {
    EditMap map;
    map.intro = intro;
    map.outro = outro;
    double at = intro;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        map.ranges.push_back({p.start, p.end, at, p.outputLength, p.continuesPrevious});
        if (i > 0 && !p.continuesPrevious)
            map.cuts.push_back({at, pieces[i - 1].end, p.start, pieces[i - 1].outputLength, p.outputLength});
        at += p.outputLength;
    }
    map.duration = at + outro;
    return map;
}

TEST(TransitionWindow, LongestLengthsInTicks) {
    struct Case {
        T transition;
        int cutTicks, cardTicks;
    };
    const Case cases[] = {{T::none, 0, 335},       {T::fade, 240, 335},  {T::zoom, 270, 378},
                          {T::slide, 300, 420},    {T::flip, 510, 714},  {T::shatter, 570, 797},
                          {T::shutter, 600, 840},  {T::genie, 480, 671}, {T::polaroid, 600, 840},
                          {T::hologram, 720, 1008}};
    // Pieces long enough that only the transition's own length limits the windows.
    const EditMap map = mapOf({{0, 10, 10}, {20, 30, 10}}, 3, 3);
    for (const Case& c : cases) {
        const auto windows = W::windows(map, c.transition);
        const int count = c.transition == T::none ? 2 : 3;
        ASSERT_EQ(int(windows.size()), count) << int(c.transition);
        EXPECT_EQ(windows.front().kind, W::Kind::intro());
        EXPECT_EQ(windows.front().length, c.cardTicks / 600.0) << int(c.transition);
        EXPECT_EQ(windows.back().kind, W::Kind::outro());
        EXPECT_EQ(windows.back().length, c.cardTicks / 600.0) << int(c.transition);
        if (c.transition != T::none) {
            EXPECT_EQ(windows[1].length, c.cutTicks / 600.0) << int(c.transition);
        }
    }
}

TEST(TransitionWindow, WindowsOfAPlan) {
    // Intro 2 s, pieces 0–4 and 6–10 (a cut at output 6), outro 2 s: duration 12.
    const EditMap map = mapOf({{0, 4, 4}, {6, 10, 4}}, 2, 2);
    const auto fade = W::windows(map, T::fade);
    const std::vector<W> expected{
        {2, 335 * tick, W::Kind::intro(), T::fade},
        {6, 0.4, W::Kind::cut(4 - 1.0 / 60), T::fade},
        {12 - 2 - 335 * tick, 335 * tick, W::Kind::outro(), T::fade},
    };
    EXPECT_EQ(fade, expected);

    // None: the cards still blend, with fade's card length; the cut is plain.
    const auto none = W::windows(map, T::none);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0], (W{2, 335 * tick, W::Kind::intro(), T::fade}));
    EXPECT_EQ(none[1].kind, W::Kind::outro());
    EXPECT_EQ(none[1].transition, T::fade);

    // A capture-style transition keeps its own name next to the cards.
    for (const W& w : W::windows(map, T::genie))
        EXPECT_EQ(w.transition, T::genie);

    // Without cards or cuts: nothing.
    EXPECT_TRUE(W::windows(mapOf({{0, 10, 10}}), T::hologram).empty());
    EXPECT_TRUE(W::windows(EditMap{}, T::fade).empty());
}

TEST(TransitionWindow, CutWindowLengthsFollowTheNeighbouringPieces) {
    struct Case {
        const char* what;
        T transition;
        double before, after;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"previous piece shorter than 0.1 s", T::fade, 0.09, 5, std::nullopt},
        {"previous piece exactly 0.1 s", T::fade, 0.1, 5, 0.4},
        {"a 0.5 s piece after", T::fade, 5, 0.5, 0.225},
        {"0.45 × 0.7 stays whole ticks", T::slide, 5, 0.7, 0.315},
        {"rounded down to a tick", T::slide, 5, 0.3337, 0.15},
        {"0.0999 s is dropped", T::slide, 5, 0.222, std::nullopt},
    };
    for (const Case& c : cases) {
        const EditMap map = mapOf({{0, c.before, c.before}, {20, 20 + c.after, c.after}});
        const auto windows = W::windows(map, c.transition);
        if (!c.expected) {
            EXPECT_TRUE(windows.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(windows.size(), 1u) << c.what;
        EXPECT_EQ(windows[0].start, c.before) << c.what;
        EXPECT_DOUBLE_EQ(windows[0].length, *c.expected) << c.what;
        EXPECT_EQ(windows[0].length, std::round(windows[0].length * 600) / 600) << c.what;
        EXPECT_EQ(windows[0].kind, W::Kind::cut(c.before - 1.0 / 60)) << c.what;
    }

    // Speed-only junctions are no cuts.
    EXPECT_TRUE(W::windows(mapOf({{0, 4, 4}, {4, 8, 2, true}}), T::fade).empty());
}

TEST(TransitionWindow, OverlapsShortenTheEarlierWindow) {
    EditMap map = mapOf({{0, 10, 10}, {20, 30, 10}, {40, 50, 10}});
    // Bring the second cut close behind the first.
    map.cuts[1].time = 10.3;
    auto windows = W::windows(map, T::hologram);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].start, 10);
    EXPECT_DOUBLE_EQ(windows[0].length, 0.3);
    EXPECT_EQ(windows[1].start, 10.3);
    EXPECT_DOUBLE_EQ(windows[1].length, 1.2);

    // Less than 0.1 s left: the earlier window goes.
    map.cuts[1].time = 10.05;
    windows = W::windows(map, T::hologram);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].start, 10.05);
}

TEST(TransitionWindow, WindowAtATime) {
    const std::vector<W> windows{{2, 0.5, W::Kind::intro(), T::fade}, {6, 0.4, W::Kind::cut(3.9), T::fade}};
    EXPECT_EQ(W::at(windows, 1.99), nullptr);
    EXPECT_EQ(W::at(windows, 2), &windows[0]);
    EXPECT_EQ(W::at(windows, 2.49), &windows[0]);
    EXPECT_EQ(W::at(windows, 2.5), nullptr);
    EXPECT_EQ(W::at(windows, 6.2), &windows[1]);
    EXPECT_EQ(W::at({}, 6.2), nullptr);
    EXPECT_NE(W::Kind::cut(3.9), W::Kind::cut(4));
    EXPECT_NE(W::Kind::intro(), W::Kind::outro());
}

TEST(TransitionWindow, OverlayFades) {
    using F = W::OverlayFade;
    EXPECT_EQ(W::overlayFade(true, true, 0.3), (F{F::Form::mix, smootherstep(0.3), 1}));
    EXPECT_EQ(W::overlayFade(true, false, 0.3), (F{F::Form::outgoingOnly, 0, 1 - smootherstep(0.3)}));
    EXPECT_EQ(W::overlayFade(false, true, 0.3), (F{F::Form::incomingOnly, 0, smootherstep(0.3)}));
    EXPECT_FALSE(W::overlayFade(true, false, 1));
    EXPECT_FALSE(W::overlayFade(false, true, 0));
    EXPECT_FALSE(W::overlayFade(false, false, 0.5));

    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(qRgba(200, 0, 0, 200));
    QImage blue(4, 4, QImage::Format_ARGB32_Premultiplied);
    blue.fill(qRgba(0, 0, 100, 100));

    const QRgb mixed = W::fadeOverlays(red, blue, 0.5).pixel(1, 1); // smootherstep(0.5) = 0.5
    EXPECT_NEAR(qRed(mixed), 100, 1);
    EXPECT_NEAR(qBlue(mixed), 50, 1);
    EXPECT_NEAR(qAlpha(mixed), 150, 1);

    const QImage fading = W::fadeOverlays(red, QImage(), 0.5);
    EXPECT_NEAR(qAlpha(fading.pixel(2, 2)), 100, 1);
    EXPECT_TRUE(W::fadeOverlays(red, QImage(), 1).isNull());
    EXPECT_TRUE(W::fadeOverlays(QImage(), QImage(), 0.5).isNull());
    EXPECT_EQ(W::fadeOverlays(QImage(), blue, 1).pixel(0, 0), blue.pixel(0, 0));
}

} // namespace
} // namespace nembor
