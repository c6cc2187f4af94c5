// Interrupted sessions in a staging folder made by the test: the scan, the offer's words and the
// save of their guide steps.
#include "recording/SessionRecovery.h"

#include "guides/GuidePackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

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

    QTemporaryDir root;
    int moves = 0;
};

TEST_F(SessionRecoveryTest, ScanFindsMarkedEntriesOldestFirstAndCountsUsableSteps) {
    const QDateTime early = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    makeSession(u"b.kavrelnembor"_qs, CaptureMode::videoAndGuide, early.addSecs(60), true);
    makeSession(u".hidden-guide.kavrelguide"_qs, CaptureMode::guide, early, true);
    makeSession(u"odd.folder"_qs, CaptureMode::video, early.addSecs(120), false);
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
    ASSERT_EQ(found.size(), 3u);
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

TEST_F(SessionRecoveryTest, LaunchCheckAsksInOrderAndActsOnEachAnswer) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString kept = makeSession(u"1.kavrelnembor"_qs, CaptureMode::video, now.addSecs(-300), false);
    const QString guide = makeSession(u"2.kavrelguide"_qs, CaptureMode::guide, now.addSecs(-200), true);
    const QString deleted = makeSession(u"3.kavrelnembor"_qs, CaptureMode::video, now.addSecs(-100), false);

    std::vector<QString> asked;
    std::vector<QString> opened;
    int reloads = 0;
    bool done = false;
    LaunchServices services;
    services.stagingFolder = staging();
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
    QElapsedTimer waited;
    waited.start();
    QTimer ticker; // wakes the loop while the scan runs elsewhere
    ticker.start(10);
    while (!done && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(done);
    EXPECT_EQ(asked, (std::vector<QString>{u"A recording was interrupted"_qs, u"A guide was interrupted"_qs,
                                           u"A recording was interrupted"_qs}));
    EXPECT_TRUE(inspect(kept)); // Not Now: untouched
    EXPECT_FALSE(QFileInfo::exists(guide));
    EXPECT_FALSE(QFileInfo::exists(deleted));
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(u".kavrelguide"_qs));
}

} // namespace
} // namespace nembor
