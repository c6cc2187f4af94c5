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

// A guide whose capture could not save "guide.json" opens from the guide held in memory, every step
// with it, under a notice that says why, shown whole; Save Guide Elsewhere makes it a package of its
// own where the person chooses (a place already taken is refused with a sentence), which the window
// gives way to, and the unsaved package goes.
TEST(GuideOpening, AGuideThatCouldNotBeSavedOpensFromMemoryAndSavesElsewhere) {
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    const QString package = environment.makeGuide(QStringLiteral("Captured"), 1);
    Guide captured = loadGuide(package).value();
    for (int i = 0; i < 2; ++i) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.click = GuidePoint{0.25 * (i + 1), 0.5};
        step.imageFailure =
            QDir(package).filePath(u"Images/B%1.png could not be written: No space left on "_qs
                                   u"device"_qs.arg(i));
        step.created = QDateTime(QDate(2026, 3, 4), QTime(10, 1 + i), Qt::UTC);
        captured.steps.push_back(step);
    }
    const QString reason =
        QDir(package).filePath(u"guide.json could not be written: No space left on device"_qs);

    QPointer<GuideWindow> window = GuideWindowController::openUnsaved(package, captured, reason);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->session().state(), GuideSession::State::ready);
    EXPECT_EQ(window->session().model()->guide(), captured);
    auto* notice = window->findChild<QLabel*>(QStringLiteral("unsavedNoticeText"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
              u"This guide could not be saved. "_qs + reason +
                  u". Its steps are kept and offered again when Kavrel Nembor starts; to keep "_qs
                  u"it now, save it elsewhere."_qs);
    ASSERT_TRUE(showAndWait(window.data()));
    for (const QSize size : {QSize(900, 560), QSize(1280, 820)}) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        QApplication::processEvents();
        EXPECT_EQ(cutOff(window.data()), QStringList()) << size.width();
        savePicture(window->grab().toImage(), u"guide-window-unsaved-%1"_qs.arg(size.width()));
    }
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveElsewhere"));
    ASSERT_NE(save, nullptr);

    // A place already taken: nothing is written there, and the window says why.
    const QString taken = environment.makeGuide(QStringLiteral("Taken"), 1);
    environment.nextSave = taken;
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(window->session().model()->message(),
              u"The guide could not be saved there. “"_qs + taken + u"” already exists."_qs);
    window->session().model()->setMessage(std::nullopt);
    EXPECT_EQ(loadGuide(taken)->steps.size(), 1u);

    const QString kept = QDir(environment.root()).filePath(u"Elsewhere/Kept"_qs);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).path()));
    environment.nextSave = kept;
    QTest::mouseClick(save, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    GuideWindowEnvironment::settle();
    EXPECT_FALSE(QFileInfo::exists(package));
    const QString saved = kept + u".kavrelguide"_qs;
    auto guide = loadGuide(saved);
    ASSERT_TRUE(guide) << guide.error().message.toStdString();
    EXPECT_EQ(guide->steps, captured.steps);
    EXPECT_TRUE(guideImagePath(saved, *captured.steps[0].image));
    GuideWindow* opened = GuideWindowController::windowFor(saved);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(waitUntil([&] { return opened->session().state() == GuideSession::State::ready; }));
    EXPECT_EQ(opened->findChild<QWidget*>(QStringLiteral("unsavedNotice")), nullptr);
    opened->close();
    GuideWindowEnvironment::settle();
}

// Save Guide Elsewhere into the unsaved package itself, or a place inside it however it is named
// (through "..", or through a link to the package), is refused with a sentence: nothing is written
// there, the window stays open on the guide, and the package keeps every step and picture.
TEST(GuideOpening, SavingElsewhereInsideTheGuidesOwnPackageIsRefusedAndKeepsEveryStep) {
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    const QString package = environment.makeGuide(QStringLiteral("Staged"), 2);
    const Guide captured = loadGuide(package).value();
    const QString link = QDir(environment.root()).filePath(u"LinkToStaged"_qs);
    ASSERT_TRUE(QFile::link(package, link));
    const QString picture = QDir(package).filePath(u"Images/"_qs + *captured.steps[0].image);
    ASSERT_TRUE(QFileInfo(picture).isFile());
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList before = entries(package);
    const QStringList pictures = entries(QDir(package).filePath(u"Images"_qs));
    ASSERT_EQ(pictures.size(), 2);

    QPointer<GuideWindow> window = GuideWindowController::openUnsaved(
        package, captured, u"guide.json could not be written: No space left on device"_qs);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->session().state(), GuideSession::State::ready);
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveElsewhere"));
    ASSERT_NE(save, nullptr);

    const QString inside = u"” lies inside the guide’s own package “"_qs + package + u"”."_qs;
    const struct {
        QString chosen;   // what the person chose
        QString sentence; // what the window says after "The guide could not be saved there. "
    } cases[] = {
        {package, u"“"_qs + package + u"” is the guide’s own package."_qs},
        {package + u"/Inside"_qs, u"“"_qs + package + u"/Inside.kavrelguide"_qs + inside},
        {package + u"/Images/../Inside"_qs, u"“"_qs + package + u"/Inside.kavrelguide"_qs + inside},
        {link + u"/Inside"_qs, u"“"_qs + link + u"/Inside.kavrelguide"_qs + inside},
        {link + u"/Images/Deeper/Inside"_qs,
         u"“"_qs + link + u"/Images/Deeper/Inside.kavrelguide"_qs + inside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        environment.nextSave = c.chosen;
        QTest::mouseClick(save, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(window->session().model()->message().value_or(QString()).toStdString(),
                  (u"The guide could not be saved there. "_qs + c.sentence).toStdString());
        window->session().model()->setMessage(std::nullopt);
        EXPECT_EQ(entries(package), before);
        EXPECT_EQ(entries(QDir(package).filePath(u"Images"_qs)), pictures);
    }
    GuideWindowEnvironment::settle();
    ASSERT_TRUE(QFileInfo(picture).isFile());
    EXPECT_EQ(loadGuide(package)->steps, captured.steps);
    EXPECT_EQ(window->session().model()->guide(), captured);
    window->close();
    GuideWindowEnvironment::settle();
}

} // namespace
} // namespace nembor::test
