#include "EditorUiFixture.h"

#include "editor-ui/PreviewView.h"

namespace nembor::test {

EditorWindow* openReady(const QString& package) {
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

} // namespace nembor::test
