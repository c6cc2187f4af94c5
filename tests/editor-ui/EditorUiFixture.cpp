#include "EditorUiFixture.h"

#include "editor-ui/PreviewView.h"
#include "editor/MediaPreviewPlayer.h"
#include "platform/media/Player.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

namespace nembor::test {

EditorWindow* openReady(const QString& package) {
    // Every test's window starts on the Edit page, whatever page an earlier test turned to.
    EditorUiEnvironment::shared().pages().setPage(InspectorPage::edit);
    EditorWindow* window = EditorWindowController::open(package);
    if (!window) return nullptr;
    EXPECT_TRUE(showAndWait(window));
    EXPECT_TRUE(waitUntil(
        [window] {
            return window->session().state() == EditorSession::State::ready && window->editorView() &&
                   window->editorView()->preview().framesShown() > 0;
        },
        30000))
        << "the project never showed its first picture";
    return window;
}

void settle(EditorWindow* window, QSize size) {
    window->resize(size);
    PreviewView& preview = window->editorView()->preview();
    const QRectF rect = preview.pictureRect();
    // A seek shows a coarse draft first and its own frame once the seeks rest; on a loaded machine
    // that frame can take longer than any quiet spell, so the picture waits for it by name.
    const Player* player = nullptr;
    if (auto* media = dynamic_cast<MediaPreviewPlayer*>(&window->session().model()->player()))
        player = &media->player();
    const auto exact = [&] {
        return preview.shownFrame().size() == QSize(qRound(rect.width()), qRound(rect.height())) &&
               !window->session().model()->isBuildingComposition() &&
               (!player || !player->currentFrameIsDraft()) &&
               preview.shownPicture() == preview.picturesReceived();
    };
    waitUntil(exact, 60000);
    // A refresh may still be under way (a new composition's picture at the same size): the picture
    // is taken once no new one has come for a second and a half, and the one drawn is exact.
    std::uint64_t shown = preview.framesShown();
    QElapsedTimer waited;
    waited.start();
    for (int quiet = 0; quiet < 30 && waited.elapsed() < 60000;) {
        QTest::qWait(50);
        if (preview.framesShown() == shown && exact()) {
            ++quiet;
        } else {
            shown = preview.framesShown();
            quiet = 0;
        }
    }
}

void exportFromFooter(EditorWindow* window, const QString& folder) {
    EditorUiEnvironment::shared().storage().setFolder(folder, StorageLocations::Kind::exports, true);
    EditorModel& model = *window->session().model();
    model.changeStyle([](ProjectStyle& style) {
        style.destination = ExportDestination::custom;
        style.output = OutputPreset::square1080;
        style.frameRate = 24;
    });
    auto* button = window->findChild<QPushButton*>(QStringLiteral("exportButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(model.isExporting());
}

void closeWindow(EditorWindow* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace nembor::test
