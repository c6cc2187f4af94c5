// File ▸ Close Window with its key, Ctrl+W, in real project and guide windows: it closes the window in
// front as its close button does, questions and saving included.

#include "app/AppMenus.h"
#include "editor-ui/EditorUiFixture.h"
#include "guide-editor-ui/GuideWindowFixture.h"
#include "model/PackageLayout.h"
#include "model/ProjectStyle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "window-kit/ActionRegistry.h"

#include <QMenuBar>
#include <QMessageBox>

namespace nembor::test {
namespace {

// The application's menus on the registry the windows take their menu bars from.
void declareMenus() {
    static const bool declared = [] {
        declareAppActions(ActionRegistry::shared(), {}, nullptr, nullptr);
        return true;
    }();
    (void)declared;
}

template <class Window> bool closedSoon(const QPointer<Window>& window) {
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !window;
    });
}

QStringList fileMenuOf(QMainWindow* window) {
    QStringList items;
    for (QAction* menu : window->menuBar()->actions())
        if (menu->text() == QStringLiteral("&File"))
            for (QAction* item : menu->menu()->actions())
                items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return items;
}

TEST(CloseWindow, CtrlWClosesAProjectWindowAsItsCloseButtonDoes) {
    declareMenus();
    EditorUiEnvironment& environment = EditorUiEnvironment::shared();
    SettingsStore::setShared(&environment.defaults());

    // An edit not yet written: the window closes and the edit reaches the package.
    const QString package = environment.copyOfSample(QStringLiteral("CloseKey"));
    QPointer<EditorWindow> window = openReady(package);
    ASSERT_TRUE(window);
    EXPECT_EQ(fileMenuOf(window),
              (QStringList{u"Open Project…"_qs, u"Open Recent"_qs, u"-"_qs, u"Close Window"_qs}));
    window->session().model()->changeStyle([](ProjectStyle& style) { style.padding = 0.13; });
    ASSERT_TRUE(showAndWait(window));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(closedSoon(window)) << "Ctrl+W left the project window open";
    const auto style = decodeJsonBytes<ProjectStyle>(
        readWholeFile(QDir(package).filePath(QString::fromLatin1(PackageLayout::styleFile)))
            .value_or(QByteArray()));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->padding, 0.13);

    // While an export runs it asks first; Cancel keeps the window and the export.
    QTemporaryDir exports;
    window = openReady(environment.copyOfSample(QStringLiteral("CloseKeyExporting")));
    ASSERT_TRUE(window);
    exportFromFooter(window, exports.path());
    EditorModel& model = *window->session().model();
    ASSERT_TRUE(showAndWait(window));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return window->exportQuestion() && window->exportQuestion()->isVisible(); }))
        << "Ctrl+W did not ask about the export";
    clickNamed(window->exportQuestion(), QStringLiteral("Cancel"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(model.isExporting());

    // Asked again, Stop Export closes it.
    ASSERT_TRUE(showAndWait(window));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return window->exportQuestion() && window->exportQuestion()->isVisible(); }));
    clickNamed(window->exportQuestion(), QStringLiteral("Stop Export"));
    EXPECT_TRUE(closedSoon(window));
}

TEST(CloseWindow, CtrlWClosesAGuideWindow) {
    declareMenus();
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    SettingsStore::setShared(&environment.defaults());
    QPointer<GuideWindow> window = environment.openReady(environment.makeGuide(QStringLiteral("Steps"), 1));
    ASSERT_TRUE(window);
    EXPECT_EQ(fileMenuOf(window).last(), QStringLiteral("Close Window"));
    ASSERT_TRUE(showAndWait(window));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(closedSoon(window)) << "Ctrl+W left the guide window open";
}

} // namespace
} // namespace nembor::test
