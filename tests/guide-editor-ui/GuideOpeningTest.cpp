// Opening a guide in its window: Cancel closes the window while it opens, and a "guide.json" past
// its cap is refused with a sentence saying so, the package left as it was.

#include "GuideWindowFixture.h"

#include <QPushButton>
#include <QTest>

namespace nembor::test {
namespace {

TEST(GuideOpening, CancelClosesTheWindowWhileItOpens) {
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    const QString package = environment.makeGuide(QStringLiteral("Cancelled"), 2);
    QFile document(QDir(package).filePath(guideDocumentName));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray before = document.readAll();
    document.close();

    QPointer<GuideWindow> window = GuideWindowController::open(package);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->session().state(), GuideSession::State::loading);
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancelOpening"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    GuideWindowEnvironment::settle();
    EXPECT_EQ(GuideWindowController::windowFor(package), nullptr);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    EXPECT_EQ(document.readAll(), before);
}

TEST(GuideOpening, AGuideFilePastItsCapIsRefusedWithASentence) {
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    const QString package = environment.makeGuide(QStringLiteral("Large"), 1);
    QFile document(QDir(package).filePath(guideDocumentName));
    ASSERT_TRUE(document.resize(Guide::maxDocumentBytes + 1));

    QPointer<GuideWindow> window = GuideWindowController::open(package);
    ASSERT_TRUE(waitUntil([&] { return window->session().state() == GuideSession::State::failed; }, 10000));
    EXPECT_EQ(
        window->session().failure(),
        QStringLiteral("The guide could not be read: it is larger than 32 MB, more than a guide may be"));
    window->close();
    GuideWindowEnvironment::settle();
    EXPECT_EQ(QFileInfo(document).size(), Guide::maxDocumentBytes + 1);
}

} // namespace
} // namespace nembor::test
