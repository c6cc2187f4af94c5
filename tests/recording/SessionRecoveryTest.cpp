// Interrupted sessions in a staging folder made by the test: the scan, the offer's words, the save
// of their guide steps and the recording made into a project from a movie and journal cut short.
#include "recording/SessionRecovery.h"

#include "guides/GuidePackage.h"
#include "platform/media/LiveMovieWriter.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"
#include "recording/SessionJournal.h"
#include "support/JournalLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace nembor {
namespace {

using namespace SessionRecovery;

class SessionRecoveryTest : public ::testing::Test {
protected:
    QString staging() const { return root.filePath(QStringLiteral("Staging")); }
    QString projects() const { return root.filePath(QStringLiteral("Projects")); }

    // A package in the staging folder with a marker and, when asked, a guide of three steps: one
    // without a picture, one with its picture, one whose picture file is missing.
    QString makeSession(const QString& name, CaptureMode mode, const QDateTime& started, bool withGuide) {
        const QString package = QDir(staging()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(package));
        SessionRecovery::writeMarker(mode, started, package);
        if (!withGuide) return package;
        const QString folder = mode == CaptureMode::guide ? package : QDir(package).filePath(u"Guide"_qs);
        Guide guide;
        guide.id = QUuid::createUuid();
        guide.title = u"Steps"_qs;
        guide.created = started;
        for (int i = 0; i < 3; ++i) {
            GuideStep step;
            step.id = QUuid::createUuid();
            step.title = QString::number(i);
            step.videoTime = 1.5 * i;
            if (i == 1) {
                QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::red);
                step.image = *storeStepPicture(picture, folder);
            }
            if (i == 2) step.image = u"gone.png"_qs;
            guide.steps.push_back(step);
        }
        EXPECT_TRUE(saveGuide(guide, folder));
        return package;
    }

    Mover mover(bool works) {
        return [this, works](const QString& package, const QString& name, const QString& extension,
                             std::function<void(std::expected<QString, PackageError>)> done) {
            ++moves;
            if (!works) return done(std::unexpected(PackageError{u"The disk is full."_qs}));
            done(ProjectLibrary::movePackage(package, projects(), name, extension));
        };
    }

    // A video session killed while it recorded: a movie of `movieSeconds` at 10 pictures a second,
    // each a grey one step lighter than the one before, and a journal on a capture clock whose
    // movie started at 100, with a pointer sample every 0.1 s until `journalSeconds` in.
    // With `screenStart` false the journal holds only its first line, the project record, as one
    // killed in its first second does.
    QString makeRecordingSession(const QString& name, double movieSeconds, double journalSeconds,
                                 bool screenStart = true) {
        const QString package = makeSession(name, CaptureMode::video, QDateTime::currentDateTimeUtc(), false);
        MovieWriterSettings settings;
        settings.container = MovieContainer::quickTime;
        settings.video.width = 64;
        settings.video.height = 48;
        settings.video.frameRate = 10;
        auto writer = MovieWriter::create(QDir(package).filePath(u"recording.mov"_qs), settings);
        EXPECT_TRUE(writer);
        if (!writer) return package;
        const int pictures = int(std::lround(movieSeconds * 10));
        for (int i = 0; i < pictures; ++i) {
            QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(40 + 4 * i, 40 + 4 * i, 40 + 4 * i));
            EXPECT_TRUE((*writer)->appendPicture(picture, MediaTime::fromSeconds(i / 10.0)));
        }
        EXPECT_TRUE((*writer)->finish());

        auto journal = SessionJournal::create(package);
        EXPECT_TRUE(journal);
        if (!journal) return package;
        Project project;
        project.id = QUuid::createUuid();
        project.name = u"Killed"_qs;
        project.created = QDateTime::currentDateTimeUtc();
        project.pixelWidth = 64;
        project.pixelHeight = 48;
        (*journal)->writeProject(project);
        if (!screenStart) return package;
        (*journal)->writeScreenStart(100);
        // A line a second, as the recorder writes them.
        const int samples = int(std::lround(journalSeconds * 10));
        for (int second = 0; second * 10 <= samples; ++second) {
            PointerLog records;
            for (int i = second * 10; i < std::min(samples + 1, second * 10 + 10); ++i)
                records.samples.push_back({100 + i / 10.0, 0.5, 0.5});
            (*journal)->writeRecords(records);
        }
        return package;
    }

    QTemporaryDir root;
    int moves = 0;
};

// Handles events until the condition holds or ten seconds have passed.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    QTimer ticker; // wakes the loop while work runs elsewhere
    ticker.start(10);
    while (!condition() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

// Every file below the folder with its bytes.
std::map<QString, QByteArray> contents(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) files[it.filePath()] = file.readAll();
    }
    return files;
}

TEST_F(SessionRecoveryTest, ScanFindsMarkedEntriesOldestFirstAndCountsUsableSteps) {
    const QDateTime early = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    makeSession(u"b.kavrelnembor"_qs, CaptureMode::videoAndGuide, early.addSecs(60), true);
    makeSession(u".hidden-guide.kavrelguide"_qs, CaptureMode::guide, early, true);
    makeSession(u"odd.folder"_qs, CaptureMode::video, early.addSecs(120), false);
    // A guide capture killed before its first step was added: still a guide.
    makeSession(u"empty.kavrelguide"_qs, CaptureMode::guide, early.addSecs(180), false);
    // Not sessions: a folder without a marker, a plain file, a marker with fractional seconds.
    QDir().mkpath(QDir(staging()).filePath(u"plain.kavrelnembor"_qs));
    QFile file(QDir(staging()).filePath(u"note.txt"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString fractional = QDir(staging()).filePath(u"fraction.kavrelnembor"_qs);
    QDir().mkpath(fractional);
    QFile marker(QDir(fractional).filePath(u"session.json"_qs));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(R"({"mode":"video","started":"2026-03-01T08:00:00.5Z"})");
    marker.close();

    const auto found = scan(staging());
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found[0].package.endsWith(u".hidden-guide.kavrelguide"_qs));
    EXPECT_EQ(found[0].stepCount, 2);
    EXPECT_EQ(found[0].guideFolder, found[0].package);
    EXPECT_TRUE(found[1].package.endsWith(u"b.kavrelnembor"_qs));
    EXPECT_EQ(found[1].stepCount, 2);
    EXPECT_EQ(found[1].guideFolder, QDir(found[1].package).filePath(u"Guide"_qs));
    EXPECT_TRUE(found[2].package.endsWith(u"odd.folder"_qs));
    EXPECT_EQ(found[2].stepCount, 0);
    EXPECT_FALSE(found[2].guideFolder);

    // The offers: the video sentence only for a video with guide; no guide means no Save Guide.
    const Offer guideOnly = offerFor(found[0]);
    EXPECT_EQ(guideOnly.title, u"A guide was interrupted"_qs);
    EXPECT_TRUE(guideOnly.message.contains(u"The steps captured until then (2) can be saved as a guide."_qs));
    EXPECT_FALSE(guideOnly.message.contains(u"video"_qs));
    EXPECT_EQ(guideOnly.buttons, (std::vector{Answer::saveGuide, Answer::remove, Answer::notNow}));
    EXPECT_TRUE(offerFor(found[1]).message.endsWith(
        u"can be saved as a guide. The video could not be finished and cannot be saved."_qs));
    const Offer video = offerFor(found[2]);
    EXPECT_EQ(video.title, u"A recording was interrupted"_qs);
    EXPECT_TRUE(video.message.startsWith(u"Kavrel Nembor quit while recording on "_qs));
    EXPECT_EQ(video.buttons, (std::vector{Answer::remove, Answer::notNow}));
    EXPECT_TRUE(found[3].package.endsWith(u"empty.kavrelguide"_qs));
    EXPECT_EQ(found[3].stepCount, 0);
    const Offer empty = offerFor(found[3]);
    EXPECT_EQ(empty.title, u"A guide was interrupted"_qs);
    EXPECT_TRUE(empty.message.startsWith(u"Kavrel Nembor quit while capturing on "_qs));
    EXPECT_TRUE(empty.message.endsWith(u". No step captured until then can be saved."_qs))
        << empty.message.toStdString();
    EXPECT_EQ(empty.buttons, (std::vector{Answer::remove, Answer::notNow}));
}

// A session whose journal says why its recording stopped is offered with that reason, and with
// the folder that has no room when that is why, rather than as one the program quit during.
TEST_F(SessionRecoveryTest, AnOfferSaysWhyTheRecordingStoppedAndWhereRoomIsNeeded) {
    const QByteArray full = R"({"stopped":{"reason":"The movie “recording.mov” could not be written (No )"
                            R"(space left on device).","noRoomIn":"/data/Staging"}})"
                            "\n";
    const QString reason = u"The movie “recording.mov” could not be written (No space left on device)."_qs;
    const QString noRoom = u" There is no room left in “/data/Staging”."_qs;
    test::appendToJournal(makeRecordingSession(u"full.kavrelnembor"_qs, 2, 2), full);
    test::appendToJournal(
        makeRecordingSession(u"other.kavrelnembor"_qs, 2, 2),
        R"({"stopped":{"reason":"/data/Staging/other.kavrelnembor/pointer.json could not be written: Input/output error"}})"
        "\n");
    const QString guide = makeSession(u"guide.kavrelnembor"_qs, CaptureMode::videoAndGuide,
                                      QDateTime::currentDateTimeUtc(), true);
    ASSERT_TRUE(SessionJournal::create(guide));
    test::appendToJournal(guide, full);

    std::map<QString, Offer> offers;
    for (const Interrupted& session : scan(staging()))
        offers[QFileInfo(session.package).fileName()] = offerFor(session);
    ASSERT_EQ(offers.size(), 3u);
    const struct {
        const char* package;
        const char* opening;
        QString rest;
        Answer first;
    } expected[] = {
        {"full.kavrelnembor", "Kavrel Nembor stopped recording on ",
         reason + noRoom + u" Make room there, then open what was recorded until then."_qs,
         Answer::openRecording},
        {"other.kavrelnembor", "Kavrel Nembor stopped recording on ",
         u"/data/Staging/other.kavrelnembor/pointer.json could not be written: Input/output error. What was "_qs
         u"recorded until then can be opened."_qs,
         Answer::openRecording},
        {"guide.kavrelnembor", "Kavrel Nembor stopped capturing on ",
         reason + noRoom +
             u" Make room there, then save the steps captured until then (2) as a guide. The video could "_qs
             u"not be finished "_qs
             u"and cannot be saved."_qs,
         Answer::saveGuide},
    };
    for (const auto& offer : expected) {
        const Offer& made = offers[QString::fromLatin1(offer.package)];
        EXPECT_TRUE(made.message.startsWith(QString::fromUtf8(offer.opening))) << made.message.toStdString();
        EXPECT_TRUE(made.message.endsWith(u". "_qs + offer.rest)) << made.message.toStdString();
        EXPECT_FALSE(made.message.contains(u"quit"_qs)) << made.message.toStdString();
        EXPECT_EQ(made.buttons.front(), offer.first) << offer.package;
    }
}

// A stopped line whose reason or folder runs to 900,000 characters (a file system's message, a
// folder named by a settings file) gives an offer of a few lines: each is quoted by its start and
// its end.
TEST_F(SessionRecoveryTest, AnOfferQuotesAVeryLongReasonOrFolderByItsEnds) {
    const QString reason = u"The movie “recording.mov” could not be written ("_qs + QString(900'000, u'x') +
                           u" No space left on device)."_qs;
    const QString folder = u"/data/"_qs + QString(900'000, u'y') + u"/Staging"_qs;
    const auto stoppedLine = [](const QString& why, const QString& where) {
        return QJsonDocument(
                   QJsonObject{{u"stopped"_qs, QJsonObject{{u"reason"_qs, why}, {u"noRoomIn"_qs, where}}}})
                   .toJson(QJsonDocument::Compact) +
               "\n";
    };
    test::appendToJournal(makeRecordingSession(u"reason.kavrelnembor"_qs, 2, 2),
                          stoppedLine(reason, u"/data/Staging"_qs));
    test::appendToJournal(makeRecordingSession(u"folder.kavrelnembor"_qs, 2, 2),
                          stoppedLine(u"No space left on device"_qs, folder));
    const std::vector<Interrupted> sessions = scan(staging());
    ASSERT_EQ(sessions.size(), 2u);
    for (const Interrupted& session : sessions) {
        ASSERT_TRUE(session.stopped) << session.package.toStdString();
        const QString message = offerFor(session).message;
        EXPECT_LT(message.size(), 800) << session.package.toStdString();
        EXPECT_TRUE(message.endsWith(u" Make room there, then open what was recorded until then."_qs))
            << message.left(2000).toStdString();
    }
    const auto offerOf = [&](const char* name) {
        for (const Interrupted& session : sessions)
            if (QFileInfo(session.package).fileName() == QLatin1String(name))
                return offerFor(session).message;
        return QString();
    };
    const QString longReason = offerOf("reason.kavrelnembor");
    EXPECT_TRUE(longReason.contains(u"The movie “recording.mov” could not be written (xxx"_qs))
        << longReason.toStdString();
    EXPECT_TRUE(longReason.contains(u"xxx…xxx"_qs)) << longReason.toStdString();
    EXPECT_TRUE(
        longReason.contains(u"xxx No space left on device). There is no room left in “/data/Staging”."_qs))
        << longReason.toStdString();
    const QString longFolder = offerOf("folder.kavrelnembor");
    EXPECT_TRUE(longFolder.contains(u"No space left on device. There is no room left in “/data/yyy"_qs))
        << longFolder.toStdString();
    EXPECT_TRUE(longFolder.contains(u"yyy…yyy"_qs)) << longFolder.toStdString();
    EXPECT_TRUE(longFolder.contains(u"yyy/Staging”. Make room there"_qs)) << longFolder.toStdString();
}

TEST_F(SessionRecoveryTest, VideoSessionKeepsItsPackageUntilTheGuideIsInPlace) {
    const QString package =
        makeSession(u"a.kavrelnembor"_qs, CaptureMode::videoAndGuide, QDateTime::currentDateTimeUtc(), true);
    const auto session = inspect(package);
    ASSERT_TRUE(session);

    // The move fails: the interrupted package is whole, still marked, and no copy is left behind.
    std::optional<std::expected<QString, QString>> result;
    recoverGuide(*session, staging(), mover(false), [&](auto r) { result = r; });
    ASSERT_TRUE(result && !*result);
    EXPECT_EQ(result->error(), u"The disk is full."_qs);
    EXPECT_EQ(QDir(staging()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"a.kavrelnembor"_qs});
    ASSERT_TRUE(inspect(package));
    EXPECT_EQ(inspect(package)->stepCount, 2);

    // The move works: the guide lands with its usable steps and no video times; the package goes.
    result.reset();
    recoverGuide(*session, staging(), mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(result && *result) << result->error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_TRUE((*result)->endsWith(u"Projects/Steps.kavrelguide"_qs));
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(u"session.json"_qs)));
    auto saved = loadGuide(**result);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->steps.size(), 2u);
    for (const GuideStep& step : saved->steps)
        EXPECT_FALSE(step.videoTime);
    EXPECT_TRUE(QFileInfo::exists(QDir(**result).filePath(u"thumbnail.jpg"_qs)));
    EXPECT_TRUE(scan(staging()).empty());
}

// A video with guide killed while it recorded, its movie one that can be finished: the offer names
// the video beside the steps, and Save Guide makes the recording a project that keeps its guide:
// the steps of "guide.json" whose picture is there and the one its journal holds beyond the file,
// each placed in the movie by the time the journal gives for it, the pause before it taken out.
// What a kill left in the guide folder goes; nothing is left in the staging folder.
TEST_F(SessionRecoveryTest, SaveGuideKeepsTheVideoOfAVideoWithGuideAsAProjectWithItsSteps) {
    // A movie of 3 s, a journal whose screen started at 100 on the capture clock.
    const QString package = makeRecordingSession(u"vg.kavrelnembor"_qs, 3.0, 3.0);
    makeSession(u"vg.kavrelnembor"_qs, CaptureMode::videoAndGuide, QDateTime::currentDateTimeUtc(), true);
    const QString folder = QDir(package).filePath(u"Guide"_qs);
    const Guide onDisk = *loadGuide(folder);
    GuideStep later; // captured while a kill cut the save of "guide.json" short
    later.id = QUuid::createUuid();
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    later.image = *storeStepPicture(picture, folder);
    const auto stepLine = [](const GuideStep& step, double time) {
        return QJsonDocument(QJsonObject{{u"step"_qs, toJson(step)}, {u"time"_qs, time}})
                   .toJson(QJsonDocument::Compact) +
               "\n";
    };
    test::appendToJournal(package, "{\"pauses\":[[100.5,101]]}\n" + stepLine(onDisk.steps[0], 100.25) +
                                       stepLine(onDisk.steps[1], 101.5) + stepLine(onDisk.steps[2], 101.75) +
                                       stepLine(later, 102.25));
    QFile cutShort(QDir(folder).filePath(u".guide.json.partial-Kx81"_qs));
    ASSERT_TRUE(cutShort.open(QIODevice::WriteOnly));
    cutShort.close();

    const auto session = inspect(package);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->recording);
    EXPECT_EQ(session->stepCount, 3);
    const Offer offer = offerFor(*session);
    EXPECT_EQ(offer.title, u"A guide was interrupted"_qs);
    EXPECT_TRUE(
        offer.message.endsWith(u"The steps captured until then (3) can be saved as a guide. The video "_qs
                               u"recorded until then is kept with the guide and opened as a project."_qs))
        << offer.message.toStdString();
    EXPECT_EQ(offer.buttons, (std::vector{Answer::saveGuide, Answer::remove, Answer::notNow}));

    std::optional<std::expected<QString, QString>> result;
    recoverGuide(*session, staging(), mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().toStdString();
    EXPECT_TRUE((*result)->endsWith(u"Projects/Killed.kavrelnembor"_qs)) << (*result)->toStdString();
    auto project = ProjectLibrary::readProject(**result);
    ASSERT_TRUE(project);
    // The movie's own length (its last picture at 2.9 s): the records, the pause taken out, end before.
    EXPECT_GE(project->duration, 2.9);
    EXPECT_LE(project->duration, 3.0);
    EXPECT_TRUE(MovieAsset::open(QDir(**result).filePath(u"recording.mov"_qs)));

    const QString saved = QDir(**result).filePath(u"Guide"_qs);
    auto guide = loadGuide(saved);
    ASSERT_TRUE(guide);
    ASSERT_EQ(guide->steps.size(), 3u);
    const std::vector<std::pair<QUuid, double>> placed{
        {onDisk.steps[0].id, 0.25}, {onDisk.steps[1].id, 1.0}, {later.id, 1.75}};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(guide->steps[i].id, placed[i].first) << i;
        ASSERT_TRUE(guide->steps[i].videoTime) << i;
        EXPECT_NEAR(*guide->steps[i].videoTime, placed[i].second, 1e-9) << i;
    }
    QStringList held =
        QDir(saved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(held, (QStringList{u"Images"_qs, u"guide.json"_qs}));
    EXPECT_EQ(QDir(QDir(saved).filePath(u"Images"_qs)).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(sessionJournalFileName)));
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(u"session.json"_qs)));
    EXPECT_TRUE(QDir(staging()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A video with guide killed as its stop saved it: its project record written, its last step not
// yet in "guide.json" and no step placed in the movie. Opening it takes that step and the times from
// the journal that the stop had not yet removed.
TEST_F(SessionRecoveryTest, AVideoWithGuideKilledWhileItsStopSavedTakesItsGuideFromTheJournal) {
    const QString package = makeRecordingSession(u"vg.kavrelnembor"_qs, 2.0, 2.0);
    makeSession(u"vg.kavrelnembor"_qs, CaptureMode::videoAndGuide, QDateTime::currentDateTimeUtc(), true);
    const QString folder = QDir(package).filePath(u"Guide"_qs);
    Guide onDisk = *loadGuide(folder);
    GuideStep last;
    last.id = QUuid::createUuid();
    for (GuideStep& step : onDisk.steps)
        step.videoTime.reset();
    ASSERT_TRUE(saveGuide(onDisk, folder));
    const auto stepLine = [](const GuideStep& step, double time) {
        return QJsonDocument(QJsonObject{{u"step"_qs, toJson(step)}, {u"time"_qs, time}})
                   .toJson(QJsonDocument::Compact) +
               "\n";
    };
    test::appendToJournal(package, stepLine(onDisk.steps[0], 100.5) + stepLine(last, 101.5));
    Project project;
    project.id = QUuid::createUuid();
    project.name = u"Stopped"_qs;
    project.created = QDateTime::currentDateTimeUtc();
    project.duration = 1.9;
    ASSERT_TRUE(
        writeFileAtomically(QDir(package).filePath(u"project.json"_qs), ProjectLibrary::encode(project)));

    const auto session = inspect(package);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->finished);
    EXPECT_EQ(offerFor(*session).buttons.front(), Answer::openRecording);
    std::optional<std::expected<QString, QString>> result;
    recoverRecording(*session, mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().toStdString();
    EXPECT_TRUE((*result)->endsWith(u"Projects/Stopped.kavrelnembor"_qs)) << (*result)->toStdString();
    auto guide = loadGuide(QDir(**result).filePath(u"Guide"_qs));
    ASSERT_TRUE(guide);
    ASSERT_EQ(guide->steps.size(), 3u); // the file's two with their pictures, and the last
    EXPECT_EQ(guide->steps[0].videoTime, 0.5);
    EXPECT_FALSE(guide->steps[1].videoTime); // the journal gives it no time
    EXPECT_EQ(guide->steps[2].id, last.id);
    EXPECT_EQ(guide->steps[2].videoTime, 1.5);
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(sessionJournalFileName)));
}

// A video with guide killed while its movie's first fragment was being written: the movie, its
// header and part of that fragment, holds no picture that can be read. No video can be kept, so
// the offer says so, and Save Guide saves the steps as a guide of their own.
TEST_F(SessionRecoveryTest, AVideoWithGuideCutOffInItsFirstPictureSavesTheGuideAlone) {
    const QString package =
        makeSession(u"vg.kavrelnembor"_qs, CaptureMode::videoAndGuide, QDateTime::currentDateTimeUtc(), true);
    const QString live = root.filePath(u"live.mov"_qs);
    LiveMovieSettings settings;
    settings.fragmented = true;
    settings.video.width = 320;
    settings.video.height = 240;
    settings.video.speed = VideoEncoding::Speed::realtime;
    auto writer = LiveMovieWriter::create(live, settings);
    ASSERT_TRUE(writer) << writer.error().message.toStdString();
    // Noise, so that the picture's fragment is far larger than the header before it.
    auto noise = std::make_shared<QImage>(320, 240, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < noise->height(); ++y)
        for (int x = 0; x < noise->width(); ++x)
            noise->setPixel(x, y, random() | 0xff000000u);
    ASSERT_TRUE((*writer)->appendVideo(LiveVideoFrame{noise->constBits(), noise->width(), noise->height(),
                                                      int(noise->bytesPerLine()), noise},
                                       0.0));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(live).size() > 20'000; })); // the fragment is out
    const QString movie = QDir(package).filePath(u"recording.mov"_qs);
    ASSERT_TRUE(QFile::copy(live, movie));
    (*writer)->cancel();
    ASSERT_TRUE(QFile::resize(movie, QFileInfo(movie).size() * 3 / 4)); // a kill tore the fragment
    auto journal = SessionJournal::create(package);
    ASSERT_TRUE(journal);
    Project project;
    project.id = QUuid::createUuid();
    project.name = u"Killed"_qs;
    project.created = QDateTime::currentDateTimeUtc();
    (*journal)->writeProject(project);
    journal->reset();

    const auto session = inspect(package);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->recording);
    EXPECT_EQ(session->stepCount, 2);
    EXPECT_TRUE(offerFor(*session).message.endsWith(
        u"can be saved as a guide. The video could not be finished and cannot be saved."_qs))
        << offerFor(*session).message.toStdString();
    std::optional<std::expected<QString, QString>> result;
    recoverGuide(*session, staging(), mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().toStdString();
    EXPECT_TRUE((*result)->endsWith(u"Projects/Steps.kavrelguide"_qs)) << (*result)->toStdString();
    auto saved = loadGuide(**result);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->steps.size(), 2u);
    EXPECT_TRUE(scan(staging()).empty());
}

TEST_F(SessionRecoveryTest, GuideOnlySessionStaysMarkedWhenTheMoveFails) {
    const QString package =
        makeSession(u"g.kavrelguide"_qs, CaptureMode::guide, QDateTime::currentDateTimeUtc(), true);
    std::optional<std::expected<QString, QString>> result;
    recoverGuide(*inspect(package), staging(), mover(false), [&](auto r) { result = r; });
    ASSERT_TRUE(result && !*result);
    ASSERT_TRUE(inspect(package)); // offered again at the next launch

    recoverGuide(*inspect(package), staging(), mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(result && *result);
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(u"session.json"_qs)));
    EXPECT_TRUE(scan(staging()).empty());

    // Without a readable guide there is nothing to save.
    const QString video =
        makeSession(u"v.kavrelnembor"_qs, CaptureMode::video, QDateTime::currentDateTimeUtc(), false);
    result.reset();
    recoverGuide(*inspect(video), staging(), mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(result && !*result);
    EXPECT_EQ(moves, 2);
}

// A guide capture whose "guide.json" stopped taking steps: the steps its journal holds beyond the
// file count and are saved after the file's own, in the order captured, each once; lines that are
// not steps, or are torn, are passed over. The saved guide keeps no journal.
TEST_F(SessionRecoveryTest, AGuideKeepsTheStepsItsJournalHoldsBeyondItsFile) {
    const QString package =
        makeSession(u"g.kavrelguide"_qs, CaptureMode::guide, QDateTime::currentDateTimeUtc(), true);
    const Guide onDisk = *loadGuide(package);
    auto journal = SessionJournal::create(package, SessionJournal::guideKeptRoom);
    ASSERT_TRUE(journal);
    std::vector<GuideStep> later;
    for (int i = 0; i < 2; ++i) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.click = GuidePoint{0.125 * (i + 1), 0.75};
        step.annotations.push_back(GuideAnnotation::clickRing(0.125 * (i + 1), 0.75, 1920, 1080));
        step.imageFailure =
            u"/data/Staging/g.kavrelguide/Images/A.png could not be written: No space left "_qs
            u"on device"_qs;
        step.pixelWidth = 1920;
        step.pixelHeight = 1080;
        step.origin = GuideStep::Origin::click;
        step.created = QDateTime::fromSecsSinceEpoch(1'800'000'000 + i, Qt::UTC);
        later.push_back(step);
    }
    for (const GuideStep& step : onDisk.steps)
        (*journal)->writeStep(step);
    (*journal)->writeStep(later[0]);
    test::appendToJournal(package, "{\"step\":{\"id\":12}}\n{\"records\":{}}\n");
    (*journal)->writeStep(later[1]);
    (*journal)->writeStep(later[0]);
    journal->reset();
    test::appendToJournal(package, "{\"step\":{\"id\":\"{6d2f");

    const auto session = inspect(package);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->stepCount, 4); // 2 of the file's (one lacks its picture file) and 2 more
    std::optional<std::expected<QString, QString>> result;
    recoverGuide(*session, staging(), mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(result && *result) << result->error().toStdString();
    auto saved = loadGuide(**result);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->steps.size(), 4u);
    EXPECT_EQ(saved->steps[0].id, onDisk.steps[0].id);
    EXPECT_EQ(saved->steps[1].id, onDisk.steps[1].id);
    EXPECT_EQ(saved->steps[2], later[0]);
    EXPECT_EQ(saved->steps[3], later[1]);
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(sessionJournalFileName)));
    EXPECT_TRUE(scan(staging()).empty());
}

TEST_F(SessionRecoveryTest, LaunchCheckAsksInOrderAndActsOnEachAnswer) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString kept = makeSession(u"1.kavrelnembor"_qs, CaptureMode::video, now.addSecs(-300), false);
    const QString guide = makeSession(u"2.kavrelguide"_qs, CaptureMode::guide, now.addSecs(-200), true);
    const QString deleted = makeSession(u"3.kavrelnembor"_qs, CaptureMode::video, now.addSecs(-100), false);

    std::vector<QString> asked;
    std::vector<QString> opened;
    std::vector<QString> told;
    int reloads = 0;
    bool done = false;
    LaunchServices services;
    services.stagingFolder = staging();
    // Why this staging folder is used is told once, before the first question.
    services.stagingProblem = u"The staging folder is not ours."_qs;
    services.showError = [&](const QString& message) {
        EXPECT_TRUE(asked.empty());
        told.push_back(message);
    };
    services.ask = [&](const Offer& offer) {
        asked.push_back(offer.title);
        if (asked.size() == 1) return Answer::notNow;
        if (asked.size() == 2) {
            EXPECT_EQ(moves, 0);
            return Answer::saveGuide;
        }
        EXPECT_EQ(moves, 1); // the save had finished before the next question
        return Answer::remove;
    };
    services.move = mover(true);
    services.reloadLibrary = [&] { ++reloads; };
    services.openGuide = [&](const QString& path) { opened.push_back(path); };
    services.openProject = [&](const QString&) { ADD_FAILURE() << "a guide opens in the guide window"; };
    checkAtLaunch(services, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(asked, (std::vector<QString>{u"A recording was interrupted"_qs, u"A guide was interrupted"_qs,
                                           u"A recording was interrupted"_qs}));
    EXPECT_TRUE(inspect(kept)); // Not Now: untouched
    EXPECT_FALSE(QFileInfo::exists(guide));
    EXPECT_FALSE(QFileInfo::exists(deleted));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(told, std::vector<QString>{u"The staging folder is not ours."_qs});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(u".kavrelguide"_qs));
}

TEST_F(SessionRecoveryTest, ARecordingLastsUntilTheJournalEndsWithItsLastPictureHeld) {
    // The movie stops after 1 s (its last picture at 0.9 s); the journal runs on to 3 s.
    const QString package = makeRecordingSession(u"r.kavrelnembor"_qs, 1.0, 3.0);
    auto name = finishRecording(package);
    ASSERT_TRUE(name) << name.error().toStdString();
    auto project = ProjectLibrary::readProject(package);
    ASSERT_TRUE(project);
    EXPECT_NEAR(project->duration, 3.0, 0.05);
    auto pointer = PointerLog::read(QDir(package).filePath(u"pointer.json"_qs), project->duration);
    ASSERT_TRUE(pointer);
    ASSERT_EQ(pointer->samples.size(), 31u);
    EXPECT_NEAR(pointer->samples.back().time, 3.0, 1e-6);
    // The movie's picture lasts as long, its last picture held: what the editor's composition
    // takes as the recording's end, so every part of the project can be shown and exported.
    auto asset = MovieAsset::open(QDir(package).filePath(u"recording.mov"_qs));
    ASSERT_TRUE(asset && !asset->videoTracks().empty());
    EXPECT_NEAR(asset->videoTracks().front().duration, project->duration, 0.05);
    auto reader = VideoFrameReader::open(QDir(package).filePath(u"recording.mov"_qs));
    ASSERT_TRUE(reader);
    auto last = (*reader)->frameAt(0.95);
    auto held = (*reader)->frameAt(2.95);
    ASSERT_TRUE(last && held);
    const QPoint middle(held->image.width() / 2, held->image.height() / 2);
    EXPECT_NEAR(qGray(held->image.pixel(middle)), qGray(last->image.pixel(middle)), 3);
    EXPECT_GT(qGray(held->image.pixel(middle)), 60);
}

// Killed in its first second, before the journal had the screen's start: the movie's own pictures
// make the project, without pointer records, and it opens. A journal without even its first whole
// line cannot finish anything and is not offered to open.
TEST_F(SessionRecoveryTest, ARecordingKilledInItsFirstSecondIsFinishedFromItsMovie) {
    const QString package = makeRecordingSession(u"r.kavrelnembor"_qs, 0.7, 0, false);
    const auto session = inspect(package);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->recording);
    EXPECT_EQ(offerFor(*session).buttons.front(), Answer::openRecording);
    std::optional<std::expected<QString, QString>> result;
    recoverRecording(*session, mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().toStdString();
    auto project = ProjectLibrary::readProject(**result);
    ASSERT_TRUE(project);
    // The movie's own length: its last picture, at 0.6 s, lasts as long as the test's writer gives
    // it (a live recording gives it a frame).
    EXPECT_GE(project->duration, 0.6);
    EXPECT_LE(project->duration, 0.75);
    auto pointer = PointerLog::read(QDir(**result).filePath(u"pointer.json"_qs), project->duration);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(*pointer, PointerLog{});
    EXPECT_TRUE(scan(staging()).empty());

    const QString torn = makeRecordingSession(u"t.kavrelnembor"_qs, 0.7, 0, false);
    ASSERT_TRUE(QFile::resize(QDir(torn).filePath(sessionJournalFileName), 20));
    ASSERT_TRUE(inspect(torn));
    EXPECT_FALSE(inspect(torn)->recording);
    EXPECT_EQ(offerFor(*inspect(torn)).buttons, (std::vector{Answer::remove, Answer::notNow}));
}

// One far-off time in a journal whose records otherwise keep to the movie's two seconds: the
// project lasts as long as the movie, never as long as the one record claims, and its pointer log
// reads.
TEST_F(SessionRecoveryTest, OneFarOffTimeInTheJournalDoesNotStretchTheRecording) {
    struct Case {
        const char* name;
        QByteArray line;
        std::size_t samples; // in the recovered pointer log
    };
    const std::vector<Case> cases{
        {"a record 20,000 s in", test::samplesLine({100 + 20'000}), 21},
        {"a record 30,000 s in", test::samplesLine({100 + 30'000}), 21},
        {"a record 86,399 s in", test::samplesLine({100 + 86'399}), 21},
        {"a record at 1e12 s", test::samplesLine({1e12}), 21},
        {"a click at 1e308",
         R"({"records":{"clicks":[{"time":1e308,"x":0.5,"y":0.5,"button":"left"}]}})"
         "\n",
         21},
        {"a screen start a million seconds back", "{\"screenStart\":-1000000}\n", 0},
        {"a pause ending before it starts", "{\"pauses\":[[101,-999899]]}\n", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString package =
            makeRecordingSession(QString::fromLatin1(c.name) + u".kavrelnembor"_qs, 2.0, 2.0);
        test::appendToJournal(package, c.line);
        auto name = finishRecording(package);
        ASSERT_TRUE(name) << name.error().toStdString();
        auto project = ProjectLibrary::readProject(package);
        ASSERT_TRUE(project);
        // The movie's last picture at 1.9 s, the records on until 2 s.
        EXPECT_GE(project->duration, 1.9);
        EXPECT_LE(project->duration, 2.05);
        auto pointer = PointerLog::read(QDir(package).filePath(u"pointer.json"_qs), project->duration);
        ASSERT_TRUE(pointer);
        EXPECT_EQ(pointer->samples.size(), c.samples);
    }
}

// More pointer samples than a recording of this length can hold, in order or reversed: the pointer
// log written is one that its reader takes, and it still spans the recording.
TEST_F(SessionRecoveryTest, TheRecoveredPointerLogIsOneItsReaderTakes) {
    for (const auto& [count, reversed] : {std::pair{300'000, true}, std::pair{1'000'000, false}}) {
        SCOPED_TRACE(count);
        const QString package = makeRecordingSession(QStringLiteral("p%1.kavrelnembor").arg(count), 2.0, 0);
        constexpr int perLine = 100'000;
        for (int from = 0; from < count; from += perLine) {
            std::vector<double> times;
            for (int i = from; i < std::min(count, from + perLine); ++i)
                times.push_back(100 + 2.0 * (reversed ? count - 1 - i : i) / (count - 1));
            test::appendToJournal(package, test::samplesLine(times));
        }
        auto name = finishRecording(package);
        ASSERT_TRUE(name) << name.error().toStdString();
        auto project = ProjectLibrary::readProject(package);
        ASSERT_TRUE(project);
        auto pointer = PointerLog::read(QDir(package).filePath(u"pointer.json"_qs), project->duration);
        ASSERT_TRUE(pointer) << pointer.error().message().toStdString();
        ASSERT_GT(pointer->samples.size(), 1000u);
        EXPECT_NEAR(pointer->samples.front().time, 0, 0.01);
        EXPECT_NEAR(pointer->samples.back().time, project->duration, 0.05);
    }
}

TEST_F(SessionRecoveryTest, RecoveryFollowsNoLinkOutOfThePackage) {
    // The person's pictures, which a link in one package and a linked package lead to.
    const QString pictures = root.filePath(u"Pictures"_qs);
    ASSERT_TRUE(QDir().mkpath(pictures + u"/Trip"_qs));
    for (const QString& name : {u"a.jpg"_qs, u"b.jpg"_qs, u"c.png"_qs, u"Trip/d.jpg"_qs, u"Trip/e.jpg"_qs}) {
        QFile file(QDir(pictures).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    const QString movies = root.filePath(u"Movies"_qs);
    ASSERT_TRUE(QDir().mkpath(movies));
    ASSERT_TRUE(QFile::copy(
        QDir(makeRecordingSession(u"source.kavrelnembor"_qs, 0.5, 0.5)).filePath(u"recording.mov"_qs),
        QDir(movies).filePath(u"holiday.mov"_qs)));
    QDir(QDir(staging()).filePath(u"source.kavrelnembor"_qs)).removeRecursively();
    const auto before = contents(root.filePath(u"Pictures"_qs));
    const auto moviesBefore = contents(movies);

    // A recording whose "Guide" is a link to the pictures: opened, and the pictures stay.
    const QString linkedGuide = makeRecordingSession(u"g.kavrelnembor"_qs, 1.0, 1.0);
    ASSERT_TRUE(QFile::link(pictures, QDir(linkedGuide).filePath(u"Guide"_qs)));
    const auto session = inspect(linkedGuide);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->recording);
    EXPECT_EQ(session->stepCount, 0);
    std::optional<std::expected<QString, QString>> result;
    recoverRecording(*session, mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().toStdString();
    EXPECT_EQ(contents(pictures), before);

    // A recording whose movie is a link to a movie of the person's is not one to open.
    const QString linkedMovie = makeRecordingSession(u"m.kavrelnembor"_qs, 1.0, 1.0);
    const QString movie = QDir(linkedMovie).filePath(u"recording.mov"_qs);
    ASSERT_TRUE(QFile::remove(movie));
    ASSERT_TRUE(QFile::link(QDir(movies).filePath(u"holiday.mov"_qs), movie));
    ASSERT_TRUE(inspect(linkedMovie));
    EXPECT_FALSE(inspect(linkedMovie)->recording);

    // A link in the staging folder to a folder that looks like a session is no session of ours,
    // so it is never offered, and so never deleted through the link.
    const QString lookalike = root.filePath(u"Lookalike"_qs);
    ASSERT_TRUE(QDir().mkpath(lookalike));
    SessionRecovery::writeMarker(CaptureMode::video, QDateTime::currentDateTimeUtc(), lookalike);
    ASSERT_TRUE(QFile::link(lookalike, QDir(staging()).filePath(u"l.kavrelnembor"_qs)));
    EXPECT_FALSE(inspect(QDir(staging()).filePath(u"l.kavrelnembor"_qs)));
    for (const Interrupted& found : scan(staging()))
        EXPECT_FALSE(found.package.endsWith(u"l.kavrelnembor"_qs));
    EXPECT_TRUE(QFileInfo::exists(QDir(lookalike).filePath(u"session.json"_qs)));
    EXPECT_EQ(contents(movies), moviesBefore);
}

// Every entry below the folder by its path from the folder, no link followed: a regular file with
// its bytes, a link as "link", a folder as "folder".
std::map<QString, QByteArray> entriesBelow(const QString& folder, const QString& prefix = {}) {
    std::map<QString, QByteArray> found;
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        const QString name = prefix + info.fileName();
        if (info.isSymLink()) {
            found[name] = "link";
        } else if (info.isDir()) {
            found[name] = "folder";
            found.merge(entriesBelow(info.filePath(), name + u"/"_qs));
        } else {
            QFile file(info.filePath());
            found[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
    }
    return found;
}

// Links in an interrupted package that lead out of it, to a file, a folder and pictures of the
// person's: neither counting the steps nor saving the guide follows one, whether the guide is saved
// on its own or kept beside its recording. A step whose picture is a link, or lies in an "Images"
// that is one, counts as a step whose picture is missing; the saved guide holds no link and none
// of the outside files' bytes, and the outside files stay as they were. A marker that is a link is
// no marker.
TEST_F(SessionRecoveryTest, SavingAGuideReadsNothingOutsideItsPackage) {
    const QString outside = root.filePath(u"Outside"_qs);
    ASSERT_TRUE(QDir().mkpath(outside + u"/Folder/Deeper"_qs));
    ASSERT_TRUE(QDir().mkpath(outside + u"/Pictures"_qs));
    const QString linkedName = u"0C8A1F5E-2B7D-4C39-9E61-5A0D3B7F4E21.png"_qs;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(outside).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write(u"secret.txt"_qs, "the person's secret, found nowhere else");
    write(u"Folder/a.txt"_qs, "a file of the person's folder");
    write(u"Folder/Deeper/b.txt"_qs, "a file deeper in the person's folder");
    QImage blue(48, 36, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    write(u"Pictures/"_qs + linkedName, *pngData(blue));
    write(u"Pictures/holiday.png"_qs, *pngData(blue.mirrored()) + "holiday");
    const auto outsideBefore = entriesBelow(outside);

    const struct {
        const char* name;
        CaptureMode mode;
        bool imagesLinked; // "Images" itself a link to the person's pictures
        bool recording;    // with a movie that can be finished, which keeps the guide beside it
    } cases[] = {
        {"video-links.kavrelnembor", CaptureMode::videoAndGuide, false, false},
        {"video-images-linked.kavrelnembor", CaptureMode::videoAndGuide, true, false},
        {"recording-links.kavrelnembor", CaptureMode::videoAndGuide, false, true},
        {"recording-images-linked.kavrelnembor", CaptureMode::videoAndGuide, true, true},
        {"guide-links.kavrelguide", CaptureMode::guide, false, false},
        {"guide-images-linked.kavrelguide", CaptureMode::guide, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.recording) makeRecordingSession(QString::fromLatin1(c.name), 1.0, 1.0);
        const QString package =
            makeSession(QString::fromLatin1(c.name), c.mode, QDateTime::currentDateTimeUtc(), true);
        const QString folder = c.mode == CaptureMode::guide ? package : QDir(package).filePath(u"Guide"_qs);
        Guide guide = *loadGuide(folder);
        // A fourth step names the picture that lies outside.
        GuideStep linked;
        linked.id = QUuid::createUuid();
        linked.image = linkedName;
        guide.steps.push_back(linked);
        ASSERT_TRUE(saveGuide(guide, folder));
        const QDir guideFolder(folder);
        ASSERT_TRUE(
            QFile::link(QDir(outside).filePath(u"secret.txt"_qs), guideFolder.filePath(u"notes.txt"_qs)));
        ASSERT_TRUE(QFile::link(QDir(outside).filePath(u"Folder"_qs), guideFolder.filePath(u"Fonts"_qs)));
        std::vector<QUuid> usable{guide.steps[0].id};
        if (c.imagesLinked) {
            ASSERT_TRUE(QDir(guideFolder.filePath(u"Images"_qs)).removeRecursively());
            ASSERT_TRUE(
                QFile::link(QDir(outside).filePath(u"Pictures"_qs), guideFolder.filePath(u"Images"_qs)));
        } else {
            usable.push_back(guide.steps[1].id);
            const QDir images(guideFolder.filePath(u"Images"_qs));
            ASSERT_TRUE(QFile::link(QDir(outside).filePath(u"Pictures/"_qs + linkedName),
                                    images.filePath(linkedName)));
            ASSERT_TRUE(QFile::link(QDir(outside).filePath(u"Pictures/holiday.png"_qs),
                                    images.filePath(u"holiday.png"_qs)));
            ASSERT_TRUE(QFile::link(QDir(outside).filePath(u"Folder"_qs), images.filePath(u"Folder"_qs)));
        }

        const auto session = inspect(package);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->stepCount, int(usable.size()));
        std::optional<std::expected<QString, QString>> result;
        recoverGuide(*session, staging(), mover(true), [&](auto r) { result = r; });
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        ASSERT_TRUE(*result) << result->error().toStdString();
        EXPECT_EQ((*result)->endsWith(u".kavrelnembor"_qs), c.recording) << (*result)->toStdString();
        const QString savedFolder = c.recording ? QDir(**result).filePath(u"Guide"_qs) : **result;
        auto saved = loadGuide(savedFolder);
        ASSERT_TRUE(saved);
        std::vector<QUuid> ids;
        for (const GuideStep& step : saved->steps)
            ids.push_back(step.id);
        EXPECT_EQ(ids, usable);

        // What the saved guide holds: its own files and nothing of the outside files.
        const auto held = entriesBelow(savedFolder);
        QStringList names;
        for (const auto& [name, bytes] : held) {
            names << name;
            EXPECT_NE(bytes, "link") << name.toStdString();
            for (const auto& [outsideName, outsideBytes] : outsideBefore) {
                if (outsideBytes == "folder") continue;
                EXPECT_FALSE(bytes.contains(outsideBytes))
                    << name.toStdString() << " holds the bytes of " << outsideName.toStdString();
            }
        }
        QStringList expected{u"guide.json"_qs};
        if (!c.imagesLinked) expected << u"Images"_qs << u"Images/"_qs + *guide.steps[1].image;
        if (!c.imagesLinked && !c.recording) expected << u"thumbnail.jpg"_qs;
        expected.sort();
        EXPECT_EQ(names.join(u", "_qs), expected.join(u", "_qs));
        EXPECT_EQ(entriesBelow(outside), outsideBefore);
    }
    EXPECT_TRUE(scan(staging()).empty());

    // A marker that is a link to one elsewhere: not read, so no session.
    const QString markerFolder = QDir(outside).filePath(u"Marker"_qs);
    ASSERT_TRUE(QDir().mkpath(markerFolder));
    SessionRecovery::writeMarker(CaptureMode::guide, QDateTime::currentDateTimeUtc(), markerFolder);
    const QString package = QDir(staging()).filePath(u"linked-marker.kavrelguide"_qs);
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(QFile::link(QDir(markerFolder).filePath(u"session.json"_qs),
                            QDir(package).filePath(u"session.json"_qs)));
    EXPECT_FALSE(inspect(package));
}

// A guide capture whose journal holds more steps than a guide takes: the offer says that the last
// ones are left out, and Save Guide keeps the first. Exactly as many as a guide takes, it says
// nothing of the kind.
TEST_F(SessionRecoveryTest, AnOfferOfMoreStepsThanAGuideTakesSaysTheLastAreLeftOut) {
    for (const int journalSteps : {10'000, 9'997}) {
        SCOPED_TRACE(journalSteps);
        // The file's three steps (one of them without its picture file) and the journal's.
        const QString package = makeSession(QStringLiteral("g%1.kavrelguide").arg(journalSteps),
                                            CaptureMode::guide, QDateTime::currentDateTimeUtc(), true);
        auto journal = SessionJournal::create(package, SessionJournal::guideKeptRoom);
        ASSERT_TRUE(journal);
        const Guide onDisk = *loadGuide(package);
        for (const GuideStep& step : onDisk.steps)
            (*journal)->writeStep(step);
        std::vector<QUuid> ids;
        for (int i = 0; i < journalSteps; ++i) {
            GuideStep step;
            step.id = QUuid::createUuid();
            step.title = QString::number(i);
            (*journal)->writeStep(step);
            ids.push_back(step.id);
        }
        journal->reset();

        const auto session = inspect(package);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->stepCount, 9'999);
        const QString message = offerFor(*session).message;
        const QString leftOut =
            u"A guide holds at most %L1 steps, so the last 3 steps captured are left out."_qs.arg(10'000);
        EXPECT_TRUE(message.contains(u"The steps captured until then (9999) can be saved as a guide."_qs))
            << message.toStdString();
        if (journalSteps > 9'997)
            EXPECT_TRUE(message.endsWith(u"can be saved as a guide. "_qs + leftOut)) << message.toStdString();
        else
            EXPECT_FALSE(message.contains(u"at most"_qs)) << message.toStdString();

        std::optional<std::expected<QString, QString>> result;
        recoverGuide(*session, staging(), mover(true), [&](auto r) { result = r; });
        ASSERT_TRUE(result && *result) << result->error().toStdString();
        auto saved = loadGuide(**result);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->steps.size(), 9'999u);
        EXPECT_EQ(saved->steps.back().id, ids[9'996]);
    }
}

TEST_F(SessionRecoveryTest, ARecordingWhoseMoveFailsStaysOfferedToOpen) {
    const QString package = makeRecordingSession(u"r.kavrelnembor"_qs, 1.0, 1.0);
    std::optional<std::expected<QString, QString>> result;
    recoverRecording(*inspect(package), mover(false), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), u"The disk is full."_qs);
    // Still in the staging folder, still offered to open.
    auto again = inspect(package);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->recording);
    EXPECT_EQ(offerFor(*again).buttons.front(), Answer::openRecording);

    // The process died after the journal went and before the move ended: the finished project is
    // still offered, and opens.
    QFile::remove(QDir(package).filePath(sessionJournalFileName));
    again = inspect(package);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->recording);
    EXPECT_EQ(offerFor(*again).buttons.front(), Answer::openRecording);
    result.reset();
    recoverRecording(*again, mover(true), [&](auto r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().toStdString();
    EXPECT_TRUE((*result)->endsWith(u"Projects/Killed.kavrelnembor"_qs));
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(u"session.json"_qs)));
    EXPECT_FALSE(QFileInfo::exists(QDir(**result).filePath(sessionJournalFileName)));
    EXPECT_TRUE(ProjectLibrary::readProject(**result));
    EXPECT_TRUE(scan(staging()).empty());
}

} // namespace
} // namespace nembor
