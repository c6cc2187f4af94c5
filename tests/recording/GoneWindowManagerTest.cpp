// A window manager that crashed or was ended leaves its lists of windows on the root window. On an
// X server of the test's own, with openbox ended both ways, a window opened afterwards is still
// offered, recorded, logged and brought to the front.
#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/input/SyntheticDesktop.h"
#include "platform/input/WindowList.h"
#include "recording/CaptureSources.h"
#include "recording/NemborRecorder.h"
#include "support/OwnXServer.h"
#include "support/RootProperties.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace nembor {
namespace {

bool within(int milliseconds, const std::function<bool()>& condition) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

bool managed(std::uint32_t window) {
    const auto clients = test::rootWindowIds("_NET_CLIENT_LIST");
    return std::ranges::find(clients, window) != clients.end();
}

bool offered(const std::vector<WindowChoice>& choices, std::uint32_t window) {
    return std::ranges::find(choices, window, &WindowChoice::id) != choices.end();
}

struct Ending {
    const char* name;
    bool killed; // SIGKILL; else SIGTERM
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class GoneWindowManager : public ::testing::TestWithParam<Ending> {};

TEST_P(GoneWindowManager, AWindowOpenedAfterItIsOfferedRecordedLoggedAndRaised) {
    test::OwnXServer server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    auto desk = SyntheticDesktop::open(); // held, so that the server does not reset between connections
    ASSERT_TRUE(desk) << desk.error().message.toStdString();

    QProcess openbox;
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(openbox.waitForStarted(5000)) << "openbox did not start";
    // A window shown while openbox starts may stay unmanaged: shown anew until one is managed.
    std::unique_ptr<TestPatternWindow> earlier;
    for (int attempt = 0; attempt < 20 && !earlier; ++attempt) {
        auto opened = TestPatternWindow::open(QRect(100, 100, 400, 300), QStringLiteral("Before"));
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        if (within(500, [&] { return managed((*opened)->id()); })) earlier = std::move(*opened);
    }
    ASSERT_TRUE(earlier) << "openbox managed no window";
    if (GetParam().killed)
        openbox.kill();
    else
        openbox.terminate();
    ASSERT_TRUE(openbox.waitForFinished(5000));
    ASSERT_TRUE(within(2000, [] { return !test::rootWindowIds("_NET_CLIENT_LIST_STACKING").empty(); }))
        << "openbox left no list behind";

    auto later = TestPatternWindow::open(QRect(200, 150, 320, 240), QStringLiteral("After"));
    ASSERT_TRUE(later) << later.error().message.toStdString();
    const std::uint32_t before = earlier->id(), after = (*later)->id();

    ScreenWindow chosen;
    chosen.id = after;
    const auto filter = NemborRecorder::contentFilter(chosen);
    ASSERT_TRUE(filter) << filter.error().message.toStdString();
    EXPECT_EQ(filter->contentSize, QSizeF(320, 240));
    const auto sources = loadCaptureSources();
    ASSERT_TRUE(sources);
    EXPECT_TRUE(offered(sources->second, after));
    EXPECT_TRUE(offered(sources->second, before));

    auto list = WindowList::open();
    ASSERT_TRUE(list) << list.error().message.toStdString();
    const auto frontToBack = [&] {
        std::vector<std::uint32_t> ids;
        for (const WindowInfo& window : (*list)->onScreen())
            ids.push_back(window.id);
        return ids;
    };
    EXPECT_EQ(frontToBack(), (std::vector<std::uint32_t>{after, before}));
    // Raised by the window list itself: nobody is left to answer a request to the window manager.
    ASSERT_TRUE((*list)->activate(before));
    EXPECT_TRUE(within(2000, [&] { return frontToBack() == std::vector<std::uint32_t>{before, after}; }));
}

INSTANTIATE_TEST_SUITE_P(Ended, GoneWindowManager,
                         ::testing::Values(Ending{"Terminated", false}, Ending{"Killed", true}),
                         [](const auto& ending) { return std::string(ending.param.name); });

} // namespace
} // namespace nembor
