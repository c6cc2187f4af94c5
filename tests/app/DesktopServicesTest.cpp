// The desktop's panels as the application shows them: a save panel adds the format's extension to
// the typed name (confirming a file it would replace) and starts where that kind of file was last
// saved, across starts; Show in Folder without any file manager says so, naming the folder.
#include "app/DesktopServices.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/FileManager.h"
#include "support/PrivateBus.h"
#include "support/WindowTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(DesktopServices, ASavedNameGetsItsFormatsExtensionOnce) {
    struct Case {
        const char* typed;
        const char* extension;
        const char* saved;
    };
    for (const Case& c :
         {Case{"/f/guide-noext", "pdf", "/f/guide-noext.pdf"}, Case{"/f/guide.pdf", "pdf", "/f/guide.pdf"},
          Case{"/f/Guide.PDF", "pdf", "/f/Guide.PDF"}, Case{"/f/guide.v2", "pdf", "/f/guide.v2.pdf"},
          Case{"/f/guide.pdf.txt", "pdf", "/f/guide.pdf.txt.pdf"}, Case{"/f/page.", "html", "/f/page.html"},
          Case{"/f/page.htm", "html", "/f/page.htm.html"},
          Case{"/f/Demo (LinkedIn)", "mp4", "/f/Demo (LinkedIn).mp4"},
          Case{"/f/Guide folder", "", "/f/Guide folder"}})
        EXPECT_EQ(completedFileName(QString::fromUtf8(c.typed), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.saved))
            << c.typed;
}

// Answers the modal windows as they come up, one step each in order; a step takes the window
// when it is of its kind (true) and acts on it by queued calls, so that a window it opens runs
// its own loop outside the step.
class ModalDriver {
public:
    using Step = std::function<bool(QWidget*)>;
    explicit ModalDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (next_ >= steps_.size() || !modal || modal == last_) return;
            if (steps_[next_](modal)) {
                last_ = modal;
                ++next_;
            }
        });
        timer_.start(10);
    }
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QWidget* last_ = nullptr;
    QTimer timer_;
};

// Types a name into a save panel and saves; `startedIn` gets the folder it showed first.
ModalDriver::Step typeAndSave(const QString& name, QString* startedIn = nullptr) {
    return [name, startedIn](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        if (!panel) return false;
        if (startedIn) *startedIn = panel->directory().absolutePath();
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) return false;
        edit->setText(name);
        QMetaObject::invokeMethod(panel, "accept", Qt::QueuedConnection);
        return true;
    };
}

ModalDriver::Step cancelPanel(QString* startedIn = nullptr) {
    return [startedIn](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        if (!panel) return false;
        if (startedIn) *startedIn = panel->directory().absolutePath();
        QMetaObject::invokeMethod(panel, "reject", Qt::QueuedConnection);
        return true;
    };
}

ModalDriver::Step answer(QMessageBox::StandardButton button, QString* text) {
    return [button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->button(button)) return false;
        *text = box->text();
        QMetaObject::invokeMethod(box->button(button), &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    };
}

class SavePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Exports", "PDFs", "Pages"})
            ASSERT_TRUE(QDir(folder_.path()).mkpath(QString::fromUtf8(name)));
        store_ = std::make_unique<SettingsStore>(defaultsFile());
        SettingsStore::setShared(store_.get());
    }
    void TearDown() override { SettingsStore::setShared(nullptr); }

    QString path(const char* name) const { return QDir(folder_.path()).filePath(QString::fromUtf8(name)); }
    QString defaultsFile() const { return path("defaults.conf"); }

    // Shows the save panel of the type, answered by the steps; gives what it chose.
    std::optional<QString> save(const QString& mimeType, std::vector<ModalDriver::Step> steps) {
        ModalDriver driver(std::move(steps));
        std::optional<QString> chosen = QStringLiteral("not called");
        chooseSaveFile(QStringLiteral("Suggested"), path("Exports"), QString(), mimeType, nullptr,
                       [&](std::optional<QString> file) { chosen = file; });
        EXPECT_TRUE(driver.finished());
        return chosen;
    }

    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(SavePanelTest, TheTypedNameGetsTheExtensionAndEachKindStartsWhereItWasLastSaved) {
    const QString pdf = QStringLiteral("application/pdf");
    const QString html = QStringLiteral("text/html");
    QString started;
    // Nothing saved yet: the export folder.
    EXPECT_EQ(save(pdf, {typeAndSave(path("PDFs/guide-noext"), &started)}), path("PDFs/guide-noext.pdf"));
    EXPECT_EQ(started, path("Exports"));
    EXPECT_EQ(save(html, {typeAndSave(path("Pages/guide.v2"), &started)}), path("Pages/guide.v2.html"));
    EXPECT_EQ(started, path("Exports"));
    // Each kind comes back to its own folder; a name that ends in the extension keeps it.
    EXPECT_EQ(save(pdf, {typeAndSave(QStringLiteral("second.PDF"), &started)}), path("PDFs/second.PDF"));
    EXPECT_EQ(started, path("PDFs"));
    EXPECT_EQ(save(html, {cancelPanel(&started)}), std::nullopt);
    EXPECT_EQ(started, path("Pages"));
    // A Markdown folder gets no extension.
    EXPECT_EQ(save(QString(), {typeAndSave(path("Pages/Notes"), &started)}), path("Pages/Notes"));
    EXPECT_EQ(started, path("Exports"));

    // The folders are kept across starts; one that is gone gives way to the export folder, and
    // without one to the home folder.
    SettingsStore later(defaultsFile());
    EXPECT_EQ(startingFolder(later, QStringLiteral("PDF"), path("Exports")), path("PDFs"));
    ASSERT_TRUE(QDir(path("Pages")).removeRecursively());
    EXPECT_EQ(startingFolder(later, QStringLiteral("HTML"), path("Exports")), path("Exports"));
    EXPECT_EQ(startingFolder(later, QStringLiteral("Movie"), QString()), QDir::homePath());
}

TEST_F(SavePanelTest, ReplacingAFileUnderTheCompletedNameIsAskedFirst) {
    const QString existing = path("PDFs/report.pdf");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    file.close();
    const QString pdf = QStringLiteral("application/pdf");

    QString asked;
    EXPECT_EQ(save(pdf, {typeAndSave(path("PDFs/report")), answer(QMessageBox::No, &asked), cancelPanel()}),
              std::nullopt);
    EXPECT_TRUE(asked.contains(QStringLiteral("report.pdf"))) << asked.toStdString();
    asked.clear();
    EXPECT_EQ(save(pdf, {typeAndSave(path("PDFs/report")), answer(QMessageBox::Yes, &asked)}), existing);
    EXPECT_FALSE(asked.isEmpty());
}

TEST_F(SavePanelTest, AFolderPanelStartsWhereAFolderWasLastChosen) {
    // Shows the folder panel with nothing to start in; gives the folder it showed first and what
    // was chosen.
    const auto choose = [&](const QString& exportFolder, ModalDriver::Step step) {
        QString started;
        std::optional<std::optional<QString>> chosen;
        ModalDriver driver({[&](QWidget* modal) {
            auto* panel = qobject_cast<QFileDialog*>(modal);
            if (panel) started = panel->directory().absolutePath();
            return panel && step(modal);
        }});
        chooseRememberedFolder(FolderPanelRequest{QString(), u"Choose"_qs, QString()}, exportFolder, nullptr,
                               [&](std::optional<QString> folder) { chosen = folder; });
        EXPECT_TRUE(test::waitUntil([&] { return chosen.has_value(); }));
        return std::pair{started, chosen.value_or(std::nullopt)};
    };
    EXPECT_EQ(choose(QString(), cancelPanel()), std::pair(QDir::homePath(), std::optional<QString>()));
    EXPECT_EQ(choose(path("Exports"), typeAndSave(path("PDFs"))),
              std::pair(path("Exports"), std::optional<QString>(path("PDFs"))));
    EXPECT_EQ(choose(path("Exports"), cancelPanel()).first, path("PDFs"));
}

TEST(DesktopServices, ShowInFolderWithoutAnyFileManagerSaysSoNamingTheFolder) {
    const test::PrivateBus bus; // nobody on it answers as the file manager
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir noPrograms; // and no desktop opener on the path
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    setFolderNotShownNotice(alertFolderNotShown);

    const QString folder = QDir(noPrograms.path()).filePath(QStringLiteral("Exports"));
    showInFileManager(QDir(folder).filePath(QStringLiteral("Demo.mp4")), {}, bus.address());
    QMessageBox* alert = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("folderNotShown") && window->isVisible())
                alert = qobject_cast<QMessageBox*>(window);
        return alert != nullptr;
    }));
    qputenv("PATH", path);
    setFolderNotShownNotice({});
    ASSERT_TRUE(alert);
    QString shown = folder;
    if (shown.startsWith(QDir::homePath() + QLatin1Char('/')))
        shown = u"~"_qs + shown.mid(QDir::homePath().size());
    EXPECT_TRUE(alert->text().contains(u"“"_qs + shown + u"”"_qs)) << alert->text().toStdString();
    alert->close();
}

} // namespace
} // namespace nembor
