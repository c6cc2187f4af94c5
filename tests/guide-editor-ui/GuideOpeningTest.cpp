// Opening a guide in its window: Cancel closes the window while it opens, a "guide.json" past its
// cap is refused with a sentence saying so, the package left as it was, and a broken one is named
// in a sentence that shows whole at every size of the window.

#include "GuideWindowFixture.h"

#include "platform/core/Files.h"

#include <QLabel>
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
    EXPECT_EQ(window->session().failure(),
              u"\"guide.json\" in \"%1\" is larger than 32 MB, more than a guide may be."_qs.arg(
                  QDir(package).dirName()));
    window->close();
    GuideWindowEnvironment::settle();
    EXPECT_EQ(QFileInfo(document).size(), Guide::maxDocumentBytes + 1);
}

TEST(GuideOpening, ABrokenGuideFileIsNamedInASentenceThatShowsWhole) {
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    const QString package = environment.makeGuide(QStringLiteral("Broken"), 1);
    ASSERT_TRUE(writeFileAtomically(QDir(package).filePath(guideDocumentName), "{ \"title\": "));

    QPointer<GuideWindow> window = GuideWindowController::open(package);
    ASSERT_TRUE(waitUntil([&] { return window->session().state() == GuideSession::State::failed; }, 10000));
    const QString sentence = window->session().failure();
    EXPECT_TRUE(
        sentence.startsWith(u"\"guide.json\" in \"%1\" is not valid JSON: "_qs.arg(QDir(package).dirName())))
        << sentence.toStdString();

    // Every line of the wrapped sentence lies inside the label, and the label inside the window.
    ASSERT_TRUE(showAndWait(window.data()));
    for (const QSize size : {QSize(900, 560), QSize(1280, 820), QSize(1900, 1000)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        QApplication::processEvents();
        auto* label = window->findChild<QLabel*>(QStringLiteral("stateMessage"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), sentence);
        const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                              Qt::TextWordWrap | Qt::AlignHCenter, sentence);
        EXPECT_GE(label->width(), lines.width());
        EXPECT_GE(label->height(), lines.height());
        EXPECT_GT(lines.height(), label->fontMetrics().lineSpacing()); // it does wrap
        EXPECT_TRUE(window->rect().contains(QRect(label->mapTo(window.data(), QPoint(0, 0)), label->size())));
    }
    window->close();
    GuideWindowEnvironment::settle();
}

} // namespace
} // namespace nembor::test
