#include "render/ShortcutOverlay.h"

#include "model/Easing.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(ShortcutOverlay, ShowsForALittleOverASecondAndIsCutOffByTheNext) {
    const std::vector<ShortcutPress> presses{{2, "⌘K"}, {5, "⌘S"}, {5.5, "⌘⇧Z"}};

    EXPECT_FALSE(ShortcutOverlay::active(presses, 1.9));
    EXPECT_FALSE(ShortcutOverlay::active(presses, 3.2));
    EXPECT_FALSE(ShortcutOverlay::active({}, 3));

    struct Case {
        double t;
        std::size_t index;
        double opacity;
    };
    const Case cases[] = {
        {2.0, 0, 0},                  // nothing yet at the press itself
        {2.07, 0, smootherstep(0.8)}, // half the pop: fade-in 0.5 × 1.6
        {3.0, 0, smootherstep(0.8)},  // 1.0 s after: fading out over 0.25 s
        {3.15, 0, smootherstep(0.2)},
        {5.49, 1, 1}, // cut off by the next press: no fade-out
        {5.5, 2, 0},
        {6.6, 2, smootherstep(0.4)},
    };
    for (const Case& c : cases) {
        const auto a = ShortcutOverlay::active(presses, c.t);
        ASSERT_TRUE(a) << c.t;
        EXPECT_EQ(a->index, c.index) << c.t;
        EXPECT_EQ(a->keys, presses[c.index].keys) << c.t;
        EXPECT_NEAR(a->opacity, c.opacity, 1e-12) << c.t;
    }
}

TEST(ShortcutOverlay, PopOvershootsThenSettles) {
    const std::vector<ShortcutPress> presses{{0, "⌘K"}};
    EXPECT_DOUBLE_EQ(ShortcutOverlay::active(presses, 0)->scale, 0.86);
    double highest = 0;
    for (double t = 0; t < 0.14; t += 0.01)
        highest = std::max(highest, ShortcutOverlay::active(presses, t)->scale);
    EXPECT_GT(highest, 1.0);
    EXPECT_DOUBLE_EQ(ShortcutOverlay::active(presses, 0.14)->scale, 1.0);
    EXPECT_DOUBLE_EQ(ShortcutOverlay::active(presses, 0.9)->scale, 1.0);
}

TEST(ShortcutOverlay, LabelNamesTheModifiersAsTheDesktopDoes) {
    // The pointer log's symbols become the key names of the desktop, joined as it writes shortcuts.
    const std::pair<const char*, const char*> cases[] = {
        {"⌃⌥⇧⌘S", "Ctrl+Alt+Shift+Super+S"},
        {"⌘⇧K", "Super+Shift+K"},
        {"⌃⌥Delete", "Ctrl+Alt+Delete"},
        {"⌃←", "Ctrl+←"},
        {"⌃+", "Ctrl++"},
        {"F5", "F5"},
        {"⌘", "Super"},
        {"", ""},
    };
    for (const auto& [keys, label] : cases)
        EXPECT_EQ(ShortcutOverlay::label(QString::fromUtf8(keys)), QString::fromUtf8(label)) << keys;
}

TEST(ShortcutOverlay, LabelOverlayAndPlacement) {
    const ShortcutPress press{3.25, "⌘K"};
    const TextOverlay wide = ShortcutOverlay::labelOverlay(press, 1920, 1080);
    EXPECT_EQ(wide.style, TextOverlay::Style::label);
    EXPECT_EQ(wide.animation, TextOverlay::Animation::fade);
    EXPECT_EQ(wide.horizontal, TextOverlay::Horizontal::center);
    EXPECT_EQ(wide.vertical, TextOverlay::Vertical::bottom);
    EXPECT_EQ(wide.color, (RGBA{0.07, 0.07, 0.08, 0.82}));
    EXPECT_DOUBLE_EQ(wide.size, 1.7);
    EXPECT_EQ(wide.start, 3.25);
    EXPECT_DOUBLE_EQ(wide.end, 4.45);
    EXPECT_EQ(wide.text, ShortcutOverlay::label("⌘K"));
    EXPECT_DOUBLE_EQ(ShortcutOverlay::labelOverlay(press, 1080, 1920).size, 1.7 * 1.25);

    // The same press names the same label on every frame, so the text cache can hit; another
    // press names another.
    EXPECT_FALSE(wide.id.isNull());
    EXPECT_EQ(ShortcutOverlay::labelOverlay(press, 1920, 1080).id, wide.id);
    EXPECT_NE(ShortcutOverlay::labelOverlay({3.5, "⌘K"}, 1920, 1080).id, wide.id);
    EXPECT_NE(ShortcutOverlay::labelOverlay({3.25, "⌘J"}, 1920, 1080).id, wide.id);

    EXPECT_EQ(ShortcutOverlay::labelOrigin(200, 1920, 1080, false), QPointF(860, 1080 * 0.07));
    EXPECT_EQ(ShortcutOverlay::labelOrigin(200, 1080, 1920, false), QPointF(440, 1920 * 0.24));
    EXPECT_DOUBLE_EQ(ShortcutOverlay::labelOrigin(200, 1920, 1080, true).y(), 1080 * 0.07 + 1080 * 0.11);
    EXPECT_DOUBLE_EQ(ShortcutOverlay::labelOrigin(200, 1080, 1920, true).y(),
                     1920 * 0.24 + 1.25 * 1080 * 0.11);
}

} // namespace
} // namespace nembor
