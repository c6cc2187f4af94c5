// Which groups of the style an edit changed.

#include "editor/StyleChange.h"

#include <gtest/gtest.h>

#include <functional>

namespace nembor::test {

TEST(StyleChange, NamesTheGroupsThatMoved) {
    struct Case {
        const char* name;
        std::function<void(ProjectStyle&)> edit;
        StyleFields expected;
    };
    const Case cases[] = {
        {"nothing", [](ProjectStyle&) {}, {}},
        {"split", [](ProjectStyle& s) { s.edits.splits.push_back(2); }, StyleField::edits},
        {"padding", [](ProjectStyle& s) { s.padding = 0.2; }, StyleField::look},
        {"destination", [](ProjectStyle& s) { s.destination = ExportDestination::shorts; },
         StyleField::output},
        {"captions shown", [](ProjectStyle& s) { s.showCaptions = false; }, StyleField::captions},
        {"text and padding",
         [](ProjectStyle& s) {
             s.texts.push_back({});
             s.padding = 0.3;
         },
         StyleField::texts | StyleField::look},
        {"intro", [](ProjectStyle& s) { s.intro.isOn = !s.intro.isOn; }, StyleField::cards},
    };
    for (const Case& c : cases) {
        ProjectStyle before;
        ProjectStyle after = before;
        c.edit(after);
        EXPECT_EQ(changedStyleFields(before, after), c.expected) << c.name;
    }
}

} // namespace nembor::test
