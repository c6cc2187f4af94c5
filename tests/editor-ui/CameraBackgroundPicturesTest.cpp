// Pictures of the project window whose camera bubble shows the person over a blurred room and over
// the project's background, light and dark.

#include "EditorUiFixture.h"

namespace nembor::test {

TEST(EditorWindowPictures, CameraBackgrounds) {
    for (CameraBackground background : {CameraBackground::blur, CameraBackground::studio}) {
        const QString name =
            background == CameraBackground::blur ? QStringLiteral("blur") : QStringLiteral("studio");
        SCOPED_TRACE(name.toStdString());
        EditorWindow* window =
            openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Camera ") + name));
        EditorModel& model = *window->session().model();
        model.changeStyle([&](ProjectStyle& style) { style.cameraBackground = background; });
        waitUntil([&] { return !model.isBuildingComposition(); }, 20000);
        settle(window, {960, 640});
        expectWindowPictures(window, QStringLiteral("editor-window-camera-") + name, {960, 640});
        closeWindow(window);
    }
}

} // namespace nembor::test
