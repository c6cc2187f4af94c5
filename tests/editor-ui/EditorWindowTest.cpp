// The project window driven with real input: opening the sample project, playing it, splitting,
// leaving parts out and undoing through the window's shortcuts, scrubbing and trimming on the
// strip, exporting from the footer, the failed state and one window per package.

#include "EditorUiFixture.h"

#include "editor/MediaPreviewPlayer.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/TimelineControls.h"
#include "editor-ui/ZoomStrip.h"
#include "platform/core/UndoManager.h"
#include "support/MarkupNames.h"
#include "support/PersonsFolder.h"
#include "window-kit/TimeScale.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

namespace nembor::test {

namespace {

class EditorWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (EditorWindow* window : opened)
            if (window) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EditorWindow* open(const QString& name) {
        EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(name));
        opened.push_back(window);
        return window;
    }

    static EditorModel& modelOf(EditorWindow* window) { return *window->session().model(); }

    std::vector<QPointer<EditorWindow>> opened;
};

void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window, Qt::Key(key), modifiers);
    QApplication::processEvents();
}

} // namespace

TEST_F(EditorWindowTest, PlaysTheSampleProjectAndPauses) {
    EditorWindow* window = open(QStringLiteral("Plays"));
    ASSERT_NE(window->editorView(), nullptr);
    EditorModel& model = modelOf(window);
    PreviewView& preview = window->editorView()->preview();
    // The picture keeps the output's 16:9 inside the padding.
    EXPECT_NEAR(preview.pictureRect().width() / preview.pictureRect().height(), 1920.0 / 1080.0, 0.01);

    const std::uint64_t framesBefore = preview.framesShown();
    clickNamed(&window->editorView()->controls(), QStringLiteral("Play"));
    EXPECT_TRUE(model.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return model.currentTime() > 0.8; }, 10000)) << "the playhead did not move";
    EXPECT_GT(preview.framesShown(), framesBefore + 3) << "pictures did not arrive while playing";
    EXPECT_FALSE(preview.shownFrame().isNull());
    if (model.isPlaying()) clickNamed(&window->editorView()->controls(), QStringLiteral("Pause"));
    EXPECT_FALSE(model.isPlaying());

    // The player renders at the size the picture is shown at, so nothing is scaled on the way; a
    // window of another size has the still picture made again at its new size.
    auto* media = dynamic_cast<MediaPreviewPlayer*>(&model.player());
    ASSERT_NE(media, nullptr);
    const auto shownSize = [&] {
        return QSize(qRound(preview.pictureRect().width()), qRound(preview.pictureRect().height()));
    };
    EXPECT_EQ(media->pictureSize(), shownSize());
    EXPECT_EQ(media->player().currentFrame().size(), shownSize());
    const QSize before = shownSize();
    // Larger, since the window may already be at its smallest.
    window->resize(window->width() + 240, window->height() + 160);
    ASSERT_TRUE(waitUntil([&] {
        return shownSize() != before && media->player().currentFrame().size() == shownSize() &&
               preview.shownFrame().size() == shownSize();
    })) << "the still picture was not made again at the new size: "
        << before.width() << "x" << before.height() << " -> " << shownSize().width() << "x"
        << shownSize().height() << ", player " << media->player().currentFrame().width() << "x"
        << media->player().currentFrame().height() << ", shown " << preview.shownFrame().width() << "x"
        << preview.shownFrame().height() << ", window " << window->width();

    // A picture still being scaled when a newer one comes at the shown size (drawn at once) never
    // replaces the newer one when its scaling finishes.
    QImage older(shownSize() / 2, QImage::Format_ARGB32_Premultiplied);
    older.fill(Qt::red);
    QImage newer(shownSize(), QImage::Format_ARGB32_Premultiplied);
    newer.fill(Qt::blue);
    Q_EMIT media->player().frameChanged(older);
    Q_EMIT media->player().frameChanged(newer);
    EXPECT_EQ(preview.shownFrame().pixel(10, 10), QColor(Qt::blue).rgb());
    QThreadPool::globalInstance()->waitForDone(10000);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(preview.shownFrame().pixel(10, 10), QColor(Qt::blue).rgb());
}

TEST_F(EditorWindowTest, ShortcutsSplitLeaveOutAndUndo) {
    EditorWindow* window = open(QStringLiteral("Split"));
    EditorModel& model = modelOf(window);
    auto* leaveOut = window->findChild<QToolButton*>(QStringLiteral("leaveOut"));
    ASSERT_NE(leaveOut, nullptr);

    // Too close to the trim start: Split is off and Ctrl+B does nothing.
    model.seek(0.02);
    ASSERT_TRUE(waitUntil([&] { return model.currentTime() < 0.03; }));
    press(window, Qt::Key_B);
    EXPECT_TRUE(model.style().edits.splits.empty());
    // A single kept part cannot be left out.
    EXPECT_EQ(leaveOut->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(leaveOut->isEnabled());

    model.seek(1.0);
    ASSERT_TRUE(waitUntil([&] { return std::abs(model.currentTime() - 1.0) < 0.02; }));
    press(window, Qt::Key_B);
    ASSERT_EQ(model.style().edits.splits.size(), 1u);
    EXPECT_NEAR(model.style().edits.splits[0], 1.0, 0.02);
    ASSERT_TRUE(model.selectedSegment());
    EXPECT_NEAR(model.selectedSegment()->start, 1.0, 0.02);

    press(window, Qt::Key_Backspace);
    ASSERT_EQ(model.style().edits.removed.size(), 1u);
    EXPECT_EQ(leaveOut->text(), QStringLiteral("Restore"));
    EXPECT_TRUE(leaveOut->isEnabled());

    press(window, Qt::Key_Z);
    EXPECT_TRUE(model.style().edits.removed.empty());
    EXPECT_EQ(model.style().edits.splits.size(), 1u);
    press(window, Qt::Key_Z);
    EXPECT_TRUE(model.style().edits.splits.empty());
    press(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.style().edits.splits.size(), 1u);

    // Ctrl+T adds a text at the playhead and selects it.
    press(window, Qt::Key_T);
    ASSERT_EQ(model.style().texts.size(), 1u);
    EXPECT_EQ(model.selectedTextID(), model.style().texts[0].id);
}

TEST_F(EditorWindowTest, StripScrubsSelectsAndTrims) {
    EditorWindow* window = open(QStringLiteral("Strip"));
    EditorModel& model = modelOf(window);
    ZoomStrip& strip = window->editorView()->strip();
    const double duration = model.file().project.duration;
    const int y = 15;

    // A drag across the segments row scrubs: the playhead follows, nothing is selected.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(40, y));
    QTest::mouseMove(&strip, QPoint(strip.width() / 2, y));
    EXPECT_NEAR(model.currentTime(), strip.timeScale().timeAtX(strip.width() / 2), 0.02);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(strip.width() / 2, y));
    EXPECT_FALSE(model.selectedSegmentStart());

    // A click in the row selects the part under it and moves the playhead there.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(strip.width() / 4, y));
    EXPECT_NEAR(model.currentTime(), duration / 4, 0.05);
    EXPECT_TRUE(model.selectedSegmentStart());

    // The end handle previews the drag and stores the trim once, on release.
    const int endHandle = strip.width() - 5;
    const int target = strip.width() * 3 / 4;
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(endHandle, y));
    QTest::mouseMove(&strip, QPoint(target, y));
    ASSERT_TRUE(strip.trimDrag());
    EXPECT_FALSE(model.style().edits.trimEnd);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(target, y));
    ASSERT_TRUE(model.style().edits.trimEnd);
    EXPECT_NEAR(*model.style().edits.trimEnd, strip.timeScale().timeAtX(target), 0.02);
    press(window, Qt::Key_Z);
    EXPECT_FALSE(model.style().edits.trimEnd);

    // Escape drops a trim drag: nothing is stored.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(endHandle, y));
    QTest::mouseMove(&strip, QPoint(target, y));
    QTest::keyClick(&strip, Qt::Key_Escape);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(target, y));
    EXPECT_FALSE(strip.trimDrag());
    EXPECT_FALSE(model.style().edits.trimEnd);
}

TEST_F(EditorWindowTest, LaneItemsAreClickTargets) {
    EditorWindow* window = open(QStringLiteral("Items"));
    EditorModel& model = modelOf(window);
    ZoomStrip& strip = window->editorView()->strip();
    model.seek(0.5);
    model.addText();
    model.seek(1.5);
    model.addChapter();
    model.selectText(std::nullopt);
    QApplication::processEvents();

    const auto find = [&strip](StripItem::Kind kind) {
        for (const StripItem& item : strip.items())
            if (item.kind == kind) return item;
        return StripItem{};
    };
    const StripItem text = find(StripItem::Kind::text);
    ASSERT_FALSE(text.id.isNull());
    QTest::mouseClick(&strip, Qt::LeftButton, {}, text.box.center().toPoint());
    EXPECT_EQ(model.selectedTextID(), text.id);

    model.seek(0);
    const StripItem chapter = find(StripItem::Kind::chapter);
    ASSERT_FALSE(chapter.id.isNull());
    QTest::mouseClick(&strip, Qt::LeftButton, {}, (chapter.box.topLeft() + QPointF(5, 8)).toPoint());
    EXPECT_NEAR(model.currentTime(), 1.5, 0.02);
}

TEST_F(EditorWindowTest, ExportsFromTheFooter) {
    EditorWindow* window = open(QStringLiteral("Export"));
    EditorModel& model = modelOf(window);
    QTemporaryDir folder;
    exportFromFooter(window, folder.path());
    ASSERT_TRUE(waitUntil([&] { return model.exportedURL().has_value() || model.exportError(); }, 120000));
    ASSERT_FALSE(model.exportError()) << model.exportError()->toStdString();
    const QString file = *model.exportedURL();
    EXPECT_TRUE(file.startsWith(folder.path()));
    auto* name = window->findChild<QLabel*>(QStringLiteral("exportedName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QFileInfo(file).fileName());

    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,width,height:format=duration"), QStringLiteral("-of"),
                   QStringLiteral("json"), file});
    ASSERT_TRUE(ffprobe.waitForFinished(30000));
    const QJsonObject probe = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const QJsonObject stream = probe[QStringLiteral("streams")].toArray().at(0).toObject();
    EXPECT_EQ(stream[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
    EXPECT_EQ(stream[QStringLiteral("width")].toInt(), 1080);
    EXPECT_EQ(stream[QStringLiteral("height")].toInt(), 1080);
    EXPECT_NEAR(probe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble(),
                model.outputDuration(), 0.1);
}

TEST_F(EditorWindowTest, UnreadableProjectShowsTheFailureAndWritesNothing) {
    const QString package =
        QDir(EditorUiEnvironment::shared().root()).filePath(QStringLiteral("Broken.kavrelnembor"));
    QDir().mkpath(package);
    QFile record(QDir(package).filePath(QStringLiteral("project.json")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("{ this is not JSON");
    record.close();
    const QStringList before = QDir(package).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    EditorWindow* window = EditorWindowController::open(package);
    opened.push_back(window);
    ASSERT_TRUE(waitUntil([&] { return window->session().state() == EditorSession::State::failed; }));
    QApplication::processEvents();
    EXPECT_NE(findByName(window, QStringLiteral("The project cannot be opened")), nullptr);
    // The alert names the file and what is wrong with it.
    EXPECT_EQ(window->session().failure(),
              u"\"project.json\" in \"Broken.kavrelnembor\" is not valid JSON: unterminated object."_qs);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("tabPicker")), nullptr);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// A package whose name looks like markup: the page that says it cannot be opened quotes the name as
// typed, in no big red letters.
TEST_F(EditorWindowTest, TheFailureQuotesAMarkupLikeNameAsTyped) {
    const QString package = QDir(EditorUiEnvironment::shared().root())
                                .filePath(test::markupName() + QStringLiteral(".kavrelnembor"));
    ASSERT_TRUE(QDir().mkpath(package));
    QFile record(QDir(package).filePath(QStringLiteral("project.json")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("{ this is not JSON");
    record.close();

    EditorWindow* window = EditorWindowController::open(package);
    opened.push_back(window);
    ASSERT_TRUE(waitUntil([&] { return window->session().state() == EditorSession::State::failed; }));
    ASSERT_TRUE(showAndWait(window));
    auto* message = window->findChild<QLabel*>(QStringLiteral("stateMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(test::markupName())) << message->text().toStdString();
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(test::redPixels(message), 0);
    window->close();
}

// A project is its recording: one whose recording is a link to a movie of the person's does not
// open, says why, and the movie is never read.
TEST_F(EditorWindowTest, AProjectWhoseRecordingIsALinkDoesNotOpen) {
    test::PersonsFolder person;
    const QString package = EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Linked"));
    const QString recording = QDir(package).filePath(QStringLiteral("recording.mov"));
    ASSERT_TRUE(QFile::rename(recording, person.filePath(QStringLiteral("movie.mov"))));
    ASSERT_TRUE(QFile::link(person.filePath(QStringLiteral("movie.mov")), recording));
    person.settle();

    EditorWindow* window = EditorWindowController::open(package);
    opened.push_back(window);
    ASSERT_TRUE(waitUntil([&] { return window->session().state() == EditorSession::State::failed; }));
    EXPECT_TRUE(window->session().failure().contains(QStringLiteral("recording.mov")))
        << window->session().failure().toStdString();
    QApplication::processEvents();
    EXPECT_NE(findByName(window, QStringLiteral("The project cannot be opened")), nullptr);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(person.touched(), "");
}

TEST_F(EditorWindowTest, OneWindowPerPackageWhateverItsPath) {
    const QString package = EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Once"));
    const QString link =
        QDir(EditorUiEnvironment::shared().root()).filePath(QStringLiteral("Link.kavrelnembor"));
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(package, link));

    EditorWindow* window = openReady(package);
    opened.push_back(window);
    EXPECT_EQ(EditorWindowController::open(package + QStringLiteral("/.")), window);
    EXPECT_EQ(EditorWindowController::open(package + QStringLiteral("/")), window);
    EXPECT_EQ(EditorWindowController::open(link), window);
    EXPECT_EQ(EditorWindowController::keyEditorModel(), window->session().model());

    // Closing a package that has no window does nothing.
    EditorWindowController::close(
        QDir(EditorUiEnvironment::shared().root()).filePath(QStringLiteral("None")));
    EXPECT_EQ(EditorWindowController::windowFor(package), window);
    EditorWindowController::close(link);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(EditorWindowController::windowFor(package), nullptr);
}

TEST_F(EditorWindowTest, GuideTabMakesAnEmptyGuide) {
    EditorWindow* window = open(QStringLiteral("Guide"));
    EditorModel& model = modelOf(window);
    EXPECT_EQ(model.guideModel(), nullptr);
    QWidget* guideTab =
        findByName(window->findChild<QWidget*>(QStringLiteral("tabPicker")), QStringLiteral("Guide"));
    ASSERT_NE(guideTab, nullptr);
    click(guideTab);
    ASSERT_NE(model.guideModel(), nullptr);
    EXPECT_EQ(model.tab(), EditorModel::Tab::guide);
    EXPECT_NE(findByName(window, QStringLiteral("Guide (0)")), nullptr);
    clickNamed(window, QStringLiteral("Video"));
    EXPECT_EQ(model.tab(), EditorModel::Tab::video);
}

TEST_F(EditorWindowTest, EveryFocusedControlHasAName) {
    EditorWindow* window = open(QStringLiteral("Names"));
    EXPECT_EQ(unnamedInFocusChain(window), QStringList());
}

} // namespace nembor::test
