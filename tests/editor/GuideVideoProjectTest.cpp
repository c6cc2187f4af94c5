// A video project made from a guide opens in the editor like a recorded one and exports to MP4.

#include "EditorFixture.h"

#include "composition/VideoExporter.h"
#include "guides/GuidePackage.h"
#include "guides/GuideVideoMaker.h"
#include "model/ProjectLibrary.h"

#include <QPainter>
#include <QProcess>

namespace nembor::test {
namespace {

QImage screen(int width, int height, QColor block) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(236, 236, 240));
    QPainter(&picture).fillRect(QRect(width / 8, height / 4, width / 3, height / 3), block);
    return picture;
}

TEST(GuideVideoProject, OpensInTheEditorAndExportsToMp4) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SettingsStore defaults(folder.filePath(QStringLiteral("settings.ini")));
    const QString guideFolder = makeGuidePackage(folder.filePath(QStringLiteral("Guides"))).value();
    Guide guide;
    guide.title = QStringLiteral("Three steps");
    const QColor colours[] = {QColor(220, 60, 40), QColor(40, 160, 80), QColor(60, 80, 220)};
    for (int i = 0; i < 3; ++i) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.title = QStringLiteral("Step title %1").arg(i + 1);
        step.text = i == 1 ? QString() : QStringLiteral("Press the button. Then wait.");
        step.image = storeStepPicture(screen(640, 400, colours[i]), guideFolder).value();
        step.pixelWidth = 640;
        step.pixelHeight = 400;
        if (i != 1) step.click = GuidePoint{0.25 + 0.2 * i, 0.5};
        guide.steps.push_back(step);
    }
    ASSERT_TRUE(saveGuide(guide, guideFolder));

    const auto made = GuideVideoMaker::make(guide, guideFolder,
                                            {folder.filePath(QStringLiteral("Staging")), &defaults, {}});
    ASSERT_TRUE(made) << made.error().message.toStdString();
    const auto item = ProjectLibrary::libraryItem(*made);
    ASSERT_TRUE(item && item->file);
    EXPECT_EQ(item->file->project.pixelWidth, 640);
    EXPECT_EQ(item->file->project.pixelHeight, 400);

    EditorModel::Services services;
    services.clock = std::make_shared<ManualClock>();
    auto player = std::make_shared<RecordingPlayer>();
    services.player = player;
    services.defaults = &defaults;
    auto model = std::make_unique<EditorModel>(*item->file, services);
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && (!player->item || model->isBuildingComposition()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(player->item) << "no composition reached the player";
    EXPECT_EQ(model->style().texts.size(), 3u);
    EXPECT_EQ(model->style().chapters.size(), 3u);
    EXPECT_EQ(model->style().captions.size(), 4u); // two sentences on each of two steps
    EXPECT_TRUE(model->style().intro.isOn);
    EXPECT_EQ(model->log().clicks.size(), 2u);

    VideoExporter::Request request;
    request.project = item->file->project;
    request.log = model->log();
    request.style = model->style();
    request.style.destination = ExportDestination::custom;
    request.style.output = OutputPreset::landscape1080;
    request.packageFolder = *made;
    request.frameRate = 10;
    request.target = folder.filePath(QStringLiteral("Three steps.mp4"));
    request.stagingFolder = folder.filePath(QStringLiteral("Staging"));
    model.reset();
    VideoExporter exporter(2);
    const auto exported = exporter.exportMovie(request, {});
    ASSERT_TRUE(exported) << exported.error().message.toStdString();

    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,width,height:format=duration"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), request.target});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("codec_name=h264"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("width=1920"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("height=1080"))) << out.toStdString();
    const double length =
        out.section(QStringLiteral("duration="), 1).section(QLatin1Char('\n'), 0, 0).toDouble();
    // The slides and the intro card before them.
    EXPECT_GT(length, request.project.duration + request.style.intro.length - 0.5) << out.toStdString();
}

} // namespace
} // namespace nembor::test
