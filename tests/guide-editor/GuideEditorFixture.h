#pragma once

// A guide package made by the test in a temporary folder, a clock the test moves by hand, the
// test's own settings, storage locations and library, desktop functions that record what they
// were asked, and a video the test describes.

#include "guide-editor/GuideEditorModel.h"
#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/UndoManager.h"
#include "support/ManualClock.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace nembor::test {

// Runs the event loop until the condition holds; false after 60 s.
template <class Condition> bool waitFor(Condition condition) {
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// How often a signal was sent.
struct SignalCount {
    int count = 0;
    template <class Sender, class Signal> SignalCount(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, [this] { ++count; });
    }
};

// A video as the test describes it; it remembers what the guide model asked of it.
class FakeVideo final : public QObject, public GuideVideoContext {
public:
    QObject* videoObject() override { return this; }
    const EditList& guideEditList() const override { return edits; }
    double guideIntroLength() const override { return intro; }
    double guidePlayheadTime() const override { return playhead; }
    double recordingDuration() const override { return duration; }
    QSize recordingPixelSize() const override { return frame.size(); }
    void pausePlayer() override { ++pauses; }
    void seekToRecordingTime(double t) override { seeks.push_back(t); }
    bool showsGuideTab() const override { return guideTab; }
    void showVideoTab() override { guideTab = false; }
    void readRecordingFrame(double, int maximumSize,
                            std::function<void(std::optional<QImage>)> done) override {
        askedSize = maximumSize;
        done(frame.isNull() ? std::nullopt : std::optional<QImage>(frame));
    }
    bool hasRecordedClicks() const override { return false; }
    void makeStepsFromClicks() override {}
    void toggleRemovedAt(double) override {}

    EditList edits;
    double intro = 0;
    double playhead = 0;
    double duration = 20;
    QImage frame;
    bool guideTab = true;
    int pauses = 0;
    int askedSize = 0;
    std::vector<double> seeks;
};

class GuideEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        defaults = std::make_unique<SettingsStore>(folder.filePath(QStringLiteral("settings.ini")));
        SettingsStore::setShared(defaults.get());
        StorageLocations::Environment environment;
        environment.projectsOverride = folder.filePath(QStringLiteral("Projects"));
        environment.documentsFolder = folder.filePath(QStringLiteral("Documents"));
        environment.applicationSupportFolder = folder.filePath(QStringLiteral("Support"));
        environment.cachesFolder = folder.filePath(QStringLiteral("Caches"));
        environment.moviesFolder = folder.filePath(QStringLiteral("Movies"));
        environment.realHomeFolder = folder.path();
        storage = std::make_unique<StorageLocations>(*defaults, environment);
        library = std::make_unique<ProjectLibrary>();
        package = makeGuidePackage(folder.filePath(QStringLiteral("Guides"))).value();
        desktop.beep = [this] { ++beeps; };
        desktop.clipboardImage = [this] { return clipboard; };
        desktop.openProject = [this](const QString& project) { opened.push_back(project); };
    }

    void TearDown() override {
        model.reset();
        QThreadPool::globalInstance()->waitForDone();
        SettingsStore::setShared(nullptr);
    }

    GuideEditorModel::Services services() const {
        GuideEditorModel::Services s;
        s.clock = clock;
        s.defaults = defaults.get();
        s.storage = storage.get();
        s.library = library.get();
        return s;
    }

    // Opens the guide of the package with the test's undo history.
    GuideEditorModel& open(Guide guide) {
        model = std::make_unique<GuideEditorModel>(package, std::move(guide), true, services());
        model->setDesktop(desktop);
        model->setUndoManager(&undo);
        return *model;
    }

    // A step with a picture of its own stored in the package.
    GuideStep pictureStep(QColor colour = QColor(200, 60, 40), QSize size = QSize(320, 200)) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.image = storeStepPicture(solidPicture(size.width(), size.height(), colour), package).value();
        step.pixelWidth = size.width();
        step.pixelHeight = size.height();
        return step;
    }

    Guide guideWith(std::vector<GuideStep> steps) const {
        Guide guide;
        guide.id = QUuid::createUuid();
        guide.title = QStringLiteral("Sharing a file");
        guide.created = QDateTime::currentDateTimeUtc();
        guide.steps = std::move(steps);
        return guide;
    }

    QStringList images() const {
        return QDir(QDir(package).filePath(guideImagesFolderName)).entryList(QDir::Files);
    }

    QTemporaryDir folder;
    std::unique_ptr<SettingsStore> defaults;
    std::unique_ptr<StorageLocations> storage;
    std::unique_ptr<ProjectLibrary> library;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    UndoManager undo;
    QString package;
    GuideEditorModel::Desktop desktop;
    std::optional<QImage> clipboard;
    int beeps = 0;
    std::vector<QString> opened;
    std::unique_ptr<GuideEditorModel> model;
};

} // namespace nembor::test
