// A step whose picture holds more pixels than a picture may shows a panel that says so, with the
// same way out as a step whose picture is gone, instead of a canvas waiting for it.

#include "GuideWindowFixture.h"
#include "guide-editor-ui/GuideEditorView.h"
#include "platform/image/ImageFiles.h"

#include <QFile>

namespace nembor::test {
namespace {

TEST(GuidePictureCap, AStepPictureOverThePixelCapIsSaidToBeTooLargeNotMissing) {
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    const QString package = environment.makeGuide(QStringLiteral("Huge"), 1);
    // The step's picture replaced by one whose header gives 20,000 × 20,000 pixels (400 million).
    const QString name = *loadGuide(package).value().steps.front().image;
    QFile picture(QDir(package).filePath(QStringLiteral("Images/") + name));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
    picture.write("P6\n20000 20000\n255\n" + QByteArray(64, '\x7f'));
    picture.close();
    static_assert(qint64(20000) * 20000 > maxPicturePixels);

    QPointer<GuideWindow> window = environment.openReady(package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(
        waitUntil([&] { return findByName(window, QStringLiteral("Picture Too Large")) != nullptr; }, 10000));
    auto* description = window->findChild<QLabel*>(QStringLiteral("panelDescription"));
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->text().contains(QStringLiteral("too large to show")))
        << description->text().toStdString();
    EXPECT_FALSE(description->text().contains(QStringLiteral("no longer in the project")));
    EXPECT_EQ(findByName(window, QStringLiteral("Picture Missing")), nullptr);
    EXPECT_NE(findByName(window, QStringLiteral("Replace Picture…")), nullptr);
    window->close();
    GuideWindowEnvironment::settle();
}

} // namespace
} // namespace nembor::test
