// Thumbnails, large pictures and text suggestions of the guide editor model.

#include "GuideEditorFixture.h"

#include <QFont>
#include <QPainter>

namespace nembor::test {
namespace {

using Model = GuideEditorModel;

QRgb centre(const QImage& picture) {
    return picture.pixel(picture.width() / 2, picture.height() / 2);
}

TEST_F(GuideEditorTest, APictureOverThePixelCapIsTooLargeWhileADamagedOneIsOnlyMissing) {
    GuideStep huge = pictureStep();
    GuideStep damaged = pictureStep();
    GuideStep fine = pictureStep();
    // Headers only: 20,000 × 20,000 pixels (400 million), and no picture at all.
    const auto overwrite = [&](const GuideStep& step, const QByteArray& bytes) {
        QFile file(QDir(package).filePath(QStringLiteral("Images/") + *step.image));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    overwrite(huge, "P6\n20000 20000\n255\n" + QByteArray(64, '\x7f'));
    overwrite(damaged, "not a picture");
    Model& guide = open(guideWith({huge, damaged, fine}));
    for (const GuideStep& step : {huge, damaged, fine})
        guide.displayImage(step);
    ASSERT_TRUE(waitFor([&] { return guide.isPictureMissing(huge) && guide.isPictureMissing(damaged); }));
    ASSERT_TRUE(waitFor([&] { return guide.displayImage(fine).has_value(); }));
    EXPECT_TRUE(guide.isPictureTooLarge(huge));
    EXPECT_FALSE(guide.isPictureTooLarge(damaged));
    EXPECT_FALSE(guide.isPictureTooLarge(fine));
    EXPECT_FALSE(guide.isPictureMissing(fine));
}

TEST_F(GuideEditorTest, ThumbnailsFollowTheirStepsAndTheAccent) {
    std::vector<GuideStep> steps;
    for (int i = 0; i < 4; ++i)
        steps.push_back(pictureStep(QColor(255, 255, 255), QSize(1200, 800)));
    GuideStep missing = pictureStep();
    missing.image = QStringLiteral("gone.png");
    GuideStep textOnly;
    textOnly.id = QUuid::createUuid();
    Model& guide = open(guideWith({steps[0], steps[1], steps[2], steps[3], missing, textOnly}));
    ASSERT_TRUE(waitFor([&] { return guide.thumbnails().size() == 4; }));
    EXPECT_EQ(guide.thumbnailFileReads(), 4);
    for (const auto& [id, thumbnail] : guide.thumbnails())
        EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), Model::thumbnailLongestSide);
    EXPECT_TRUE(guide.isPictureMissing(missing));
    EXPECT_FALSE(guide.isPictureMissing(textOnly));
    EXPECT_FALSE(guide.isPictureMissing(steps[0]));

    // A mark on one step renews only that thumbnail, from the cached small picture.
    const QImage before = guide.thumbnails().at(steps[1].id);
    guide.addAnnotation({QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0, 0}, {1, 1}}, steps[0].id);
    ASSERT_TRUE(waitFor([&] { return centre(guide.thumbnails().at(steps[0].id)) != qRgb(255, 255, 255); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(guide.thumbnailFileReads(), 4);
    EXPECT_EQ(guide.thumbnails().at(steps[1].id), before);

    // A new accent colour renews the thumbnails drawn in the old one.
    guide.addAnnotation({QUuid::createUuid(), GuideAnnotation::Kind::highlight, {0.2, 0.2}, {0.8, 0.8}},
                        steps[1].id);
    ASSERT_TRUE(waitFor([&] { return !(guide.thumbnails().at(steps[1].id) == before); }));
    const QImage orange = guide.thumbnails().at(steps[1].id);
    guide.changeGuide([](Guide& g) { g.branding.accent = RGBA{0.1, 0.3, 0.9, 1}; });
    ASSERT_TRUE(waitFor([&] { return !(guide.thumbnails().at(steps[1].id) == orange); }));
    EXPECT_EQ(guide.thumbnailFileReads(), 4);

    // A deleted step loses its thumbnail.
    guide.deleteStep(steps[2].id);
    EXPECT_FALSE(guide.thumbnails().contains(steps[2].id));
}

TEST_F(GuideEditorTest, LargePicturesLoadOnceAndTheCacheEmptiesWhenFull) {
    std::vector<GuideStep> steps;
    for (int i = 0; i < 14; ++i)
        steps.push_back(pictureStep(QColor(10 * i, 0, 0), QSize(64, 48)));
    Model& guide = open(guideWith(steps));
    int announced = 0;
    QObject::connect(&guide, &Model::displayImagesChanged, [&announced] { ++announced; });
    EXPECT_FALSE(guide.displayImage(steps[0]));
    EXPECT_FALSE(guide.displayImage(steps[0])); // still loading: no second load
    ASSERT_TRUE(waitFor([&] { return guide.displayImage(steps[0]).has_value(); }));
    EXPECT_EQ(announced, 1);
    for (int i = 1; i < 14; ++i) {
        guide.displayImage(steps[std::size_t(i)]);
        ASSERT_TRUE(waitFor([&] { return guide.displayImages().contains(*steps[std::size_t(i)].image); }));
    }
    EXPECT_EQ(guide.displayImages().size(), 1u);

    GuideStep missing = pictureStep();
    missing.image = QStringLiteral("gone.png");
    EXPECT_FALSE(guide.displayImage(missing));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(guide.displayImage(missing));
}

QImage buttonScreen() {
    QImage picture(1440, 900, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(246, 246, 246));
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QPoint(700, 460), QStringLiteral("Save"));
    return picture;
}

TEST_F(GuideEditorTest, SuggestionsComeOncePerStepAndGoWhenThePictureChanges) {
    GuideStep clicked;
    clicked.id = QUuid::createUuid();
    clicked.image = storeStepPicture(buttonScreen(), package).value();
    clicked.pixelWidth = 1440;
    clicked.pixelHeight = 900;
    clicked.click = GuidePoint{730.0 / 1440, 450.0 / 900};
    const GuideStep noClick = pictureStep();
    Model& guide = open(guideWith({clicked, noClick}));

    guide.suggestText(noClick);
    EXPECT_FALSE(guide.isSuggesting(noClick.id));
    guide.suggestText(clicked);
    guide.suggestText(clicked); // one recognition
    EXPECT_TRUE(guide.isSuggesting(clicked.id));
    ASSERT_TRUE(waitFor([&] { return !guide.isSuggesting(clicked.id); }));
    ASSERT_TRUE(guide.suggestions().contains(clicked.id));
    EXPECT_EQ(guide.suggestions().at(clicked.id), QStringLiteral("Click “Save”."));

    guide.applySuggestion(clicked.id);
    EXPECT_EQ(guide.guide().steps[0].text, QStringLiteral("Click “Save”."));
    undo.undo();
    EXPECT_EQ(guide.guide().steps[0].text, QString());

    // A new picture: the old picture's text is no longer offered.
    guide.replacePictureWith(clicked.id, package + QLatin1Char('/') + guideImagesFolderName +
                                             QLatin1Char('/') + *noClick.image);
    EXPECT_FALSE(guide.suggestions().contains(clicked.id));
}

} // namespace
} // namespace nembor::test
