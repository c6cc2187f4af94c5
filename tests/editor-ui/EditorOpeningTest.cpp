// Opening a project in its window: the window shows that it is opening while a worker reads the
// package, Cancel (or Escape) closes it with nothing made or written, and files past their caps
// are refused with a sentence, the package left as it was.

#include "EditorUiFixture.h"
#include "editor/ProjectPreload.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <map>

namespace nembor::test {
namespace {

// Every file of the package with the digest of its bytes.
std::map<QString, QByteArray> contentsOf(const QString& package) {
    std::map<QString, QByteArray> contents;
    QDirIterator files(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        contents[file.fileName()] = hash.result();
    }
    return contents;
}

// Lets the load's worker end and what it posts run.
void settle() {
    QThreadPool::globalInstance()->waitForDone(30000);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(EditorOpening, ShowsItIsOpeningAndCancelClosesTheWindowWithNothingWritten) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "click");
        const QString package = EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Cancelled"));
        const auto before = contentsOf(package);

        QPointer<EditorWindow> window = EditorWindowController::open(package);
        ASSERT_TRUE(window);
        // The package is read on a worker: the window answers at once, showing that it opens.
        EXPECT_EQ(window->session().state(), EditorSession::State::loading);
        auto* busy = qobject_cast<QProgressBar*>(findByName(window, QStringLiteral("Loading the project")));
        ASSERT_NE(busy, nullptr);
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancelOpening"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisibleTo(window));

        if (byKey) {
            // Made the active window without turning the event loop, which would let the load end.
            QApplication::setActiveWindow(window);
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Escape);
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(EditorWindowController::windowFor(package), nullptr);

        settle();
        EXPECT_EQ(EditorWindowController::windowFor(package), nullptr);
        EXPECT_EQ(contentsOf(package), before);
    }
}

TEST(EditorOpening, FilesPastTheirCapsAreRefusedWithASentence) {
    // A pointer log past its cap refuses the project (a file of zeros, never read).
    {
        const QString package = EditorUiEnvironment::shared().copyOfSample(QStringLiteral("LongLog"));
        QFile log(QDir(package).filePath(QStringLiteral("pointer.json")));
        ASSERT_TRUE(log.resize(ProjectPreload::maxPointerBytes + 1));
        const auto before = contentsOf(package);

        QPointer<EditorWindow> window = EditorWindowController::open(package);
        ASSERT_TRUE(
            waitUntil([&] { return window->session().state() == EditorSession::State::failed; }, 30000));
        QApplication::processEvents();
        EXPECT_TRUE(window->session().failure().contains(QStringLiteral("larger than 128 MB")))
            << window->session().failure().toStdString();
        EXPECT_NE(findByName(window, QStringLiteral("The project cannot be opened")), nullptr);
        window->close();
        settle();
        EXPECT_EQ(contentsOf(package), before);
    }
    // A style past its cap (here a readable one, padded with spaces) is not read: the project
    // opens with the default style and keeps the file aside, saying so.
    {
        const QString package = EditorUiEnvironment::shared().copyOfSample(QStringLiteral("LongStyle"));
        QFile style(QDir(package).filePath(QStringLiteral("style.json")));
        ASSERT_TRUE(style.open(QIODevice::WriteOnly | QIODevice::Truncate));
        style.write("{\"padding\": 0.1}");
        const QByteArray spaces(1 << 20, ' ');
        while (style.size() + spaces.size() <= ProjectPreload::maxStyleBytes)
            style.write(spaces);
        style.write(QByteArray(ProjectPreload::maxStyleBytes + 1 - style.size(), ' '));
        style.close();

        QPointer<EditorWindow> window = EditorWindowController::open(package);
        ASSERT_TRUE(
            waitUntil([&] { return window->session().state() == EditorSession::State::ready; }, 30000));
        ASSERT_TRUE(window->session().model()->loadNote());
        EXPECT_TRUE(window->session().model()->loadNote()->contains(QStringLiteral("style-unreadable.json")));
        EXPECT_EQ(QFileInfo(QDir(package).filePath(QStringLiteral("style-unreadable.json"))).size(),
                  ProjectPreload::maxStyleBytes + 1);
        window->close();
        settle();
    }
}

} // namespace
} // namespace nembor::test
