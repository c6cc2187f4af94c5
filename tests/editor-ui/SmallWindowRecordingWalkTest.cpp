// Window recordings of small, odd, square and tall sizes walked as a person does: opened, played,
// scrubbed, every kind of edit added, selected and dragged on the timeline, every inspector page,
// captions, an MP4 with a vertical and a square version and a GIF, undo and redo, closed and opened
// again. Sizes whose lines suit the picture libraries' vector widths badly are where converters
// write past a picture's end; under the sanitizers (or glibc's checking allocator) this walk is
// the one that meets them.

#include "EditorUiFixture.h"

#include "editor-ui/CalloutCanvas.h"
#include "editor-ui/CalloutEditor.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/ZoomStrip.h"
#include "inspector/InspectorPage.h"
#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "platform/capture/ContentFilter.h"
#include "platform/core/Files.h"
#include "platform/media/MovieWriter.h"
#include "window-kit/ActionRegistry.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace nembor::test {

namespace {

constexpr double walkSeconds = 2.0;
constexpr double recordingRate = 30;

// A window's picture at time t: a clock face whose hand turns, on a light ground, so that every
// line of the picture changes from frame to frame.
QImage windowPicture(QSize size, double t) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(236, 236, 236));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double radius = std::min(size.width(), size.height()) * 0.45;
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(255, 250, 230));
    painter.drawEllipse(centre, radius, radius);
    const double angle = t * 2 * M_PI / walkSeconds;
    painter.drawLine(centre, centre + QPointF(std::sin(angle), -std::cos(angle)) * radius * 0.9);
    painter.fillRect(QRectF(0, 0, size.width() * (t / walkSeconds), 3), QColor(40, 90, 200));
    return picture;
}

// A copy of the sample whose recording is a window of `window` points, written at the size the
// recorder gives such a window (an odd side made even), with a microphone track holding a tone.
QString windowRecordingPackage(const QString& name, QSize window) {
    const QString package = EditorUiEnvironment::shared().copyOfSample(name);
    const QSizeF pixels = encodableSize(window.width(), window.height());
    const QSize size(int(pixels.width()), int(pixels.height()));

    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.width = size.width();
    settings.video.height = size.height();
    settings.video.frameRate = recordingRate;
    settings.video.maxKeyFrameInterval = int(recordingRate);
    settings.video.allowFrameReordering = false;
    settings.video.speed = VideoEncoding::Speed::realtime;
    settings.audio = AudioEncoding{};
    auto writer = MovieWriter::create(
        QDir(package).filePath(QString::fromLatin1(PackageLayout::recordingFile)), settings);
    EXPECT_TRUE(writer) << writer.error().message.toStdString();
    if (!writer) return {};
    const int frames = int(walkSeconds * recordingRate);
    const int rate = settings.audio->sampleRate;
    std::vector<float> tone(std::size_t(rate / recordingRate) * 2);
    for (int n = 0; n < frames; ++n) {
        EXPECT_TRUE((*writer)->appendPicture(windowPicture(size, n / recordingRate),
                                             MediaTime::ofFrame(n, recordingRate)));
        for (std::size_t i = 0; i < tone.size() / 2; ++i)
            tone[2 * i] = tone[2 * i + 1] =
                0.3f *
                float(std::sin(2 * M_PI * 440 * (double(n) * double(tone.size() / 2) + double(i)) / rate));
        EXPECT_TRUE((*writer)->appendSound(tone));
    }
    EXPECT_TRUE((*writer)->finish());

    auto project = ProjectLibrary::readProject(package);
    EXPECT_TRUE(project);
    if (!project) return {};
    project->sourceKind = Project::SourceKind::window;
    project->pixelWidth = size.width();
    project->pixelHeight = size.height();
    project->scale = 1;
    project->duration = walkSeconds;
    project->framesPerSecond = std::int64_t(recordingRate);
    project->audioSources = std::vector{AudioSource::microphone};
    EXPECT_TRUE(writeFileAtomically(QDir(package).filePath(QString::fromLatin1(PackageLayout::projectFile)),
                                    ProjectLibrary::encode(*project)));
    return package;
}

EditorModel& modelOf(EditorWindow* window) {
    return *window->session().model();
}

// Gives the preview a moment to show a picture after whatever was just done (not every step
// changes the picture).
void pictureShown(EditorWindow* window) {
    PreviewView& preview = window->editorView()->preview();
    const std::uint64_t shown = preview.framesShown();
    waitUntil([&] { return preview.framesShown() > shown && !modelOf(window).isBuildingComposition(); },
              1500);
    QApplication::processEvents();
}

// Closes a sheet that a click opened (a callout's, a hidden area's) as Escape does.
void closeSheets() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isModal()) {
            QTest::keyClick(top, Qt::Key_Escape);
            QApplication::processEvents();
        }
}

// A press, a move in two steps and a release on the strip.
void drag(ZoomStrip& strip, QPoint from, QPoint to) {
    QTest::mousePress(&strip, Qt::LeftButton, {}, from);
    QTest::mouseMove(&strip, (from + to) / 2);
    QTest::mouseMove(&strip, to);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

void keys(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window, key, modifiers);
    QApplication::processEvents();
}

// Every kind of edit the timeline shows, added as the toolbar and sheets add them.
void addEveryKindOfEdit(EditorWindow* window) {
    EditorModel& model = modelOf(window);
    model.seek(0.3);
    model.addZoomAtPlayhead();
    pictureShown(window);

    // A cut and a slower part.
    model.seek(1.2);
    model.splitAtPlayhead();
    model.seek(1.6);
    model.splitAtPlayhead();
    model.selectSegment(1.4);
    model.toggleSelectedSegmentRemoved();
    model.selectSegment(0.6);
    model.setSelectedSegmentSpeed(2);
    pictureShown(window);

    model.seek(0.2);
    model.addText();
    model.addCameraMoment(CameraMoment::Layout::sideBySide);
    pictureShown(window);

    // A callout drawn on its sheet's still.
    model.seek(0.5);
    model.addCallout(Callout::Kind::spotlight);
    QApplication::processEvents();
    CalloutEditor* callout = window->editorView()->calloutEditor();
    ASSERT_NE(callout, nullptr);
    ASSERT_TRUE(waitUntil([&] { return callout->canvas().hasFrame(); }, 20000)) << "the still never came";
    const QRectF image = callout->canvas().imageRect();
    const QPoint from = (image.topLeft() + QPointF(image.width() * 0.3, image.height() * 0.3)).toPoint();
    const QPoint to = (image.topLeft() + QPointF(image.width() * 0.7, image.height() * 0.6)).toPoint();
    QTest::mousePress(&callout->canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&callout->canvas(), to);
    QTest::mouseRelease(&callout->canvas(), Qt::LeftButton, {}, to);
    keys(callout, Qt::Key_Return);
    ASSERT_EQ(model.style().callouts.size(), 1u);

    // A hidden area that follows what it covers, drawn and tracked on its sheet.
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.x = area.y = 0.3;
    area.width = area.height = 0.25;
    area.start = 0;
    area.end = walkSeconds;
    qobject_cast<InspectorView*>(window->editorView()->inspector())->editBlur(area, true);
    QApplication::processEvents();
    auto* sheet = window->findChild<BlurEditor*>();
    ASSERT_TRUE(sheet && waitUntil([&] { return sheet->isVisible(); }));
    sheet->setChoice(FollowChoice::area);
    clickNamed(sheet, QStringLiteral("Done"));
    ASSERT_TRUE(waitUntil([&] { return model.style().blurs.size() == 1; }, 60000))
        << "the tracking never ended";
    BlurRegion pixelated = area;
    pixelated.id = QUuid::createUuid();
    pixelated.kind = BlurRegion::Kind::pixelate;
    pixelated.x = 0.6;
    pixelated.start = 0.5;
    pixelated.end = 1.5;
    model.saveBlur(pixelated);

    // Captions: a run of the recogniser over the sound, and a cue of the person's own.
    model.createCaptions();
    ASSERT_TRUE(waitUntil([&] { return !model.captionStage(); }, 120000)) << "the captions never ended";
    model.changeStyle([](ProjectStyle& style) {
        style.captions.push_back(
            CaptionCue{QUuid::createUuid(), 0.2, 1.4, QStringLiteral("A small window"), std::nullopt});
    });
    pictureShown(window);
}

// Each item on the strip clicked and then dragged, the zoom and hidden-area bars likewise, and
// the playhead scrubbed across the segments.
void selectAndDragEverything(EditorWindow* window) {
    ZoomStrip& strip = window->editorView()->strip();
    const TimeScale& scale = strip.timeScale();
    const auto x = [&](double t) { return int(std::lround(scale.x(t))); };

    drag(strip, QPoint(strip.width() / 4, 15), QPoint(strip.width() * 3 / 4, 15));
    pictureShown(window);

    const std::vector<StripItem> items = strip.items();
    for (const StripItem& item : items) {
        if (!item.takesClicks) continue;
        const QPoint centre = item.box.center().toPoint();
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre);
        pictureShown(window);
        closeSheets();
        drag(strip, centre, centre + QPoint(12, 0));
        pictureShown(window);
        closeSheets();
    }

    EditorModel& model = modelOf(window);
    const int zoomY = int(strip.layout().zooms) + 10;
    for (const ZoomEdit& zoom : model.workingZooms()) {
        const QPoint middle(x((zoom.start + zoom.end) / 2), zoomY);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, middle);
        pictureShown(window);
        closeSheets();
        drag(strip, middle, middle + QPoint(10, 0));
        pictureShown(window);
        drag(strip, QPoint(x(zoom.end) - 2, zoomY), QPoint(x(zoom.end) + 15, zoomY));
        pictureShown(window);
    }
    if (strip.layout().hiddenAreas)
        for (const BlurRegion& area : model.style().blurs) {
            const QPoint middle(x((area.start + area.end) / 2), int(*strip.layout().hiddenAreas) + 10);
            QTest::mouseClick(&strip, Qt::LeftButton, {}, middle);
            pictureShown(window);
            closeSheets();
            drag(strip, middle, middle - QPoint(10, 0));
            pictureShown(window);
            closeSheets();
        }
}

void turnEveryPage(EditorWindow* window) {
    auto* picker = window->editorView()->inspector()->findChild<QWidget*>(QStringLiteral("inspectorPage"));
    ASSERT_NE(picker, nullptr);
    for (InspectorPage page : allInspectorPages) {
        clickNamed(picker, title(page));
        QApplication::processEvents();
        QTest::qWait(100);
    }
    clickNamed(picker, title(InspectorPage::edit));
}

void waitForExport(EditorModel& model) {
    ASSERT_TRUE(waitUntil([&] { return !model.isExporting(); }, 300000)) << "the export never ended";
    EXPECT_FALSE(model.exportError()) << model.exportError().value_or(QString()).toStdString();
}

} // namespace

class SmallWindowRecordingWalk : public ::testing::TestWithParam<QSize> {
protected:
    void TearDown() override {
        if (window) {
            modelOf(window).cancelExport();
            closeWindow(window);
        }
    }

    QPointer<EditorWindow> window;
    QTemporaryDir exports;
};

TEST_P(SmallWindowRecordingWalk, EveryStepOfAPersonsPathWorks) {
    const QSize size = GetParam();
    const QString package =
        windowRecordingPackage(QStringLiteral("Window %1x%2").arg(size.width()).arg(size.height()), size);
    ASSERT_FALSE(package.isEmpty());
    window = openReady(package);
    ASSERT_NE(window.data(), nullptr);
    settle(window, QSize(1920, 1050));
    EditorModel& model = modelOf(window);

    // Played for a moment with Space (the timeline has the focus), and stopped.
    const auto space = [&] {
        keys(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(window.data()),
             Qt::Key_Space);
    };
    space();
    waitUntil([&] { return model.currentTime() > 0.5; }, 5000);
    space();
    EXPECT_FALSE(model.isPlaying());

    addEveryKindOfEdit(window);
    if (HasFatalFailure()) return;
    selectAndDragEverything(window);
    turnEveryPage(window);

    // An MP4 with a vertical and a square version, and a GIF.
    EditorUiEnvironment::shared().storage().setFolder(exports.path(), StorageLocations::Kind::exports, true);
    model.changeStyle([](ProjectStyle& style) {
        style.destination = ExportDestination::custom;
        style.output = OutputPreset::landscape1080;
        style.frameRate = 24;
        style.versions = std::vector{FrameShape::landscape, FrameShape::vertical, FrameShape::square};
    });
    model.exportVersions(exports.path());
    waitForExport(model);
    EXPECT_EQ(QDir(exports.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 3);
    const QString gif = QDir(exports.path()).filePath(QStringLiteral("walk.gif"));
    model.exportGIF(gif);
    waitForExport(model);
    EXPECT_TRUE(QFileInfo(gif).size() > 0);

    // Every step undone with Ctrl+Z where the keys go after the walk, one step a press, until the
    // history ends: then Undo is disabled and a further press changes nothing. Done again through
    // the window's undo manager, as the Edit menu does. The sheets' closing left no active window
    // here, where no window manager gives it back as a person's does, and the window's shortcuts
    // act only while it is active.
    UndoManager& steps = window->undoManager();
    showAndWait(window);
    const auto undoKey = [&] {
        keys(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(window.data()),
             Qt::Key_Z, Qt::ControlModifier);
    };
    const int made = steps.undoCount();
    int presses = 0;
    while (steps.canUndo() && presses < made) {
        const int before = steps.undoCount();
        undoKey();
        ++presses;
        ASSERT_LT(steps.undoCount(), before) << "press " << presses << " of " << made << " undid nothing";
    }
    EXPECT_FALSE(steps.canUndo());
    EXPECT_FALSE(ActionRegistry::shared().action(QStringLiteral("edit.undo"))->isEnabled());
    const int redoable = steps.redoCount();
    undoKey();
    EXPECT_EQ(steps.redoCount(), redoable);
    EXPECT_FALSE(steps.canUndo());
    pictureShown(window);
    for (int n = 0; n < 500 && steps.canRedo(); ++n) {
        steps.redo();
        QApplication::processEvents();
    }
    EXPECT_FALSE(steps.canRedo());
    EXPECT_EQ(model.style().callouts.size(), 1u);
    pictureShown(window);

    // Closed and opened again: the edits are there and the strip's items still take clicks.
    closeWindow(window);
    window = openReady(package);
    ASSERT_NE(window.data(), nullptr);
    settle(window, QSize(1920, 1050));
    EXPECT_EQ(modelOf(window).style().callouts.size(), 1u);
    EXPECT_EQ(modelOf(window).style().blurs.size(), 2u);
    selectAndDragEverything(window);
}

// The window sizes of the recordings (in points at a scale of 1): square, odd on both sides, tall
// and a wide strip. The recorder makes odd sides even.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallWindowRecordingWalk,
    ::testing::Values(QSize(300, 300), QSize(301, 173), QSize(173, 301), QSize(1280, 97)),
    [](const ::testing::TestParamInfo<QSize>& walked) {
        return QStringLiteral("%1x%2").arg(walked.param.width()).arg(walked.param.height()).toStdString();
    });

} // namespace nembor::test
