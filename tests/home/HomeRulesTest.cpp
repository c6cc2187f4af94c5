// The rules of what the home and welcome windows show: library cards, the folder bar, the screen
// access texts and the welcome window's first card.
#include "home/FolderBarState.h"
#include "home/LibraryCardContent.h"
#include "home/ScreenAccess.h"
#include "settings-kit/ListSidebarWidth.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

LibraryItem project(double duration, bool hasGuide, bool downloaded = true) {
    LibraryItem item;
    item.url = QStringLiteral("/p/Team Demo.kavrelnembor");
    if (downloaded) {
        ProjectFile file;
        file.url = item.url;
        file.project.duration = duration;
        file.project.sourceName = QStringLiteral("Built-in Display");
        item.file = file;
    }
    item.hasGuide = hasGuide;
    return item;
}

LibraryItem guide(std::optional<qint64> steps) {
    LibraryItem item;
    item.url = QStringLiteral("/p/Onboarding.kavrelguide");
    if (steps) item.guide = GuideSummary{QStringLiteral("Stored title"), *steps};
    return item;
}

TEST(LibraryCardContentTest, CardsTellProjectsGuidesAndCloudItemsApart) {
    struct Case {
        const char* name;
        LibraryItem item;
        bool downloaded;
        LibraryCardContent expected;
    };
    const QString cloud = QStringLiteral("In the cloud, downloads when opened");
    const QString projectThumb = QStringLiteral("/p/Team Demo.kavrelnembor/thumbnail.jpg");
    const QString guideThumb = QStringLiteral("/p/Onboarding.kavrelguide/thumbnail.jpg");
    const Case cases[] = {
        {"project here",
         project(124.6, false),
         true,
         {u"Team Demo"_qs, u"Built-in Display"_qs, u"2:05"_qs, {}, {}, projectThumb, false, false}},
        {"project with guide",
         project(59.5, true),
         true,
         {u"Team Demo"_qs,
          u"Video and guide, Built-in Display"_qs,
          u"1:00"_qs,
          u"film.stack"_qs,
          {},
          projectThumb,
          false,
          false}},
        {"project in the cloud",
         project(10, false, false),
         true,
         {u"Team Demo"_qs, cloud, {}, {}, u"icloud.and.arrow.down"_qs, {}, true, false}},
        {"guide of three steps",
         guide(3),
         true,
         {u"Stored title"_qs, u"Guide"_qs, u"3 steps"_qs, u"list.number"_qs, u"list.number"_qs, guideThumb,
          false, true}},
        {"guide of one step",
         guide(1),
         true,
         {u"Stored title"_qs, u"Guide"_qs, u"1 step"_qs, u"list.number"_qs, u"list.number"_qs, guideThumb,
          false, true}},
        {"unreadable guide here",
         guide(std::nullopt),
         true,
         {u"Onboarding"_qs, u"Guide"_qs, {}, u"list.number"_qs, u"list.number"_qs, guideThumb, false, true}},
        {"guide in the cloud",
         guide(std::nullopt),
         false,
         {u"Onboarding"_qs,
          cloud,
          {},
          u"list.number"_qs,
          u"icloud.and.arrow.down"_qs,
          guideThumb,
          true,
          true}},
    };
    for (const Case& c : cases) {
        const bool downloaded = c.downloaded;
        EXPECT_EQ(libraryCardContent(c.item, [downloaded](const QString&) { return downloaded; }), c.expected)
            << c.name;
    }
}

TEST(LibraryCardContentTest, TheTitleIsThePackageNameOrAGuidesOwnAndOnlyTheExactGuideExtensionIsAGuide) {
    LibraryItem renamed = project(5, false);
    renamed.url = QStringLiteral("/p/Renamed in the file manager.kavrelnembor");
    renamed.file->project.sourceName = QStringLiteral("Window");
    EXPECT_EQ(libraryCardContent(renamed).title, QStringLiteral("Renamed in the file manager"));
    EXPECT_TRUE(isGuidePackage(QStringLiteral("/a/b.kavrelguide")));
    EXPECT_FALSE(isGuidePackage(QStringLiteral("/a/b.KavrelGuide")));
    EXPECT_FALSE(isGuidePackage(QStringLiteral("/a/b.kavrelnembor")));
}

TEST(FolderBarStateTest, TextButtonHintAndProblemFollowTheLocations) {
    struct Case {
        const char* name;
        FolderBarInput input;
        FolderBarState expected;
    };
    const QString defaultText = QStringLiteral("Projects are kept in Nembor on this computer");
    const Case cases[] = {
        {"default folder",
         {true, u"~/.local/share/KavrelNembor/Projects"_qs, false, false, {}},
         {defaultText, u"Choose Folder…"_qs, false, false, {}}},
        {"default folder, hint, listing",
         {true, u"~/x"_qs, true, true, {}},
         {defaultText, u"Choose Folder…"_qs, true, true, {}}},
        {"chosen folder keeps the hint away",
         {false, u"~/Videos/Work"_qs, false, true, {}},
         {u"Projects in ~/Videos/Work"_qs, u"Change…"_qs, false, false, {}}},
        {"unreachable folder",
         {true, u"~/x"_qs, false, true, u"The folder cannot be reached."_qs},
         {defaultText, u"Choose Folder…"_qs, false, true, u"The folder cannot be reached."_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderBarState(c.input), c.expected) << c.name;
}

TEST(ScreenAccessTest, HomeTextAndAlertButtonsFollowAccessAndTheEarlierRequest) {
    const ScreenAccess granted{true, false, {}};
    const ScreenAccess missing{false, false, u"The X display has no Composite extension."_qs};
    const ScreenAccess wayland{false, true, u"no X11"_qs};
    EXPECT_EQ(homePermissionText(granted, true), std::nullopt);
    EXPECT_EQ(homePermissionText(missing, false), std::nullopt);
    EXPECT_EQ(homePermissionText(missing, true),
              QStringLiteral("Screen recording is off: The X display has no Composite extension."));
    EXPECT_EQ(homePermissionText(wayland, false), waylandSentence());
    EXPECT_EQ(recordingAlertButtons(true), QStringList{u"OK"_qs});
    EXPECT_EQ(recordingAlertButtons(false), (QStringList{u"Relaunch"_qs, u"OK"_qs}));
}

TEST(ScreenAccessTest, WelcomeCardStates) {
    struct Case {
        bool granted, requested, wayland;
        WelcomePermission state;
        QStringList buttons;
        const char* bottom;
        const char* detailStart;
    };
    const Case cases[] = {
        {true, false, false, WelcomePermission::granted, {}, "Get Started", "Done. Kavrel Nembor can record"},
        {true, true, true, WelcomePermission::granted, {}, "Get Started", "Done. Kavrel Nembor can record"},
        {false,
         true,
         false,
         WelcomePermission::asked,
         {u"Restart Nembor"_qs},
         "Later",
         "Recording needs an X11 display"},
        {false, false, false, WelcomePermission::notAsked, {u"Continue"_qs}, "Later", "Kavrel Nembor checks"},
        {false,
         false,
         true,
         WelcomePermission::notAsked,
         {u"Continue"_qs},
         "Later",
         "Recording needs an X11 session"},
    };
    for (const Case& c : cases) {
        const WelcomePermission state = welcomePermission(c.granted, c.requested);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(welcomePermissionButtons(state), c.buttons);
        EXPECT_EQ(welcomeBottomButtonTitle(state), QString::fromUtf8(c.bottom));
        EXPECT_TRUE(welcomePermissionDetail(state, c.wayland).startsWith(QString::fromUtf8(c.detailStart)))
            << welcomePermissionDetail(state, c.wayland).toStdString();
    }
}

TEST(ListSidebarWidthTest, AtLeast160AndWiderWithTheLargeSize) {
    EXPECT_EQ(listSidebarWidth({}, {}, 2), 160);
    EXPECT_EQ(listSidebarWidth({u"a"_qs}, {}, 1), 160);
    const QStringList titles{u"Zoom, Tilt and Motion"_qs, u"Looks, Cards and Brand"_qs,
                             u"Hiding Private Details"_qs};
    const int small = listSidebarWidth(titles, {}, 1);
    const int medium = listSidebarWidth(titles, {}, 0);
    const int large = listSidebarWidth(titles, {}, 3);
    EXPECT_LT(small, medium);
    EXPECT_LT(medium, large);
    EXPECT_GT(listSidebarWidth(titles, {0, 0, 200}, 0), medium);
}

} // namespace
} // namespace nembor
