// Music, logo and background pictures brought into the package, looks and brand colour edits and
// camera moments, on the fixture's small real package.

#include "EditorFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

namespace nembor::test {
namespace {

class EditorImportsTest : public EditorTest {
protected:
    QString outside(const QString& name) const { return folder.filePath(name); }
    QStringList packageFiles(const QString& prefix) const {
        return QDir(package).entryList({prefix + QLatin1Char('*')}, QDir::Files);
    }
    QString picture(int width, int height) const {
        const QString path = outside(QStringLiteral("picture-%1x%2.png").arg(width).arg(height));
        EXPECT_TRUE(solidPicture(width, height, QColor(30, 120, 200)).save(path));
        return path;
    }
    static QSize sizeOf(const QString& path) { return QImageReader(path).size(); }
};

TEST_F(EditorImportsTest, MusicIsCopiedUnderAFreshNameAndPlaysInTheComposition) {
    open();
    const QString song = outside(QStringLiteral("Song.mov"));
    ASSERT_TRUE(QFile::copy(sharedRecording(), song));
    model->importMusic(song);
    ASSERT_TRUE(model->style().music);
    const BackgroundMusic first = *model->style().music;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^music-[0-9a-f-]{8}\\.mov$")).match(first.file).hasMatch())
        << first.file.toStdString();
    EXPECT_EQ(first.title, QStringLiteral("Song"));
    EXPECT_DOUBLE_EQ(first.volume, 0.25);
    EXPECT_TRUE(first.ducks);
    EXPECT_TRUE(QFileInfo::exists(file(first.file.toUtf8().constData())));
    // The plan the player's mix reads plays the copy.
    waitForComposition();
    ASSERT_TRUE(model->plan().music);
    EXPECT_EQ(model->plan().musicURL, QDir(package).filePath(first.file));

    // The same file again, without an extension this time: a second copy; volume and ducking stay.
    model->changeStyle([](ProjectStyle& s) {
        s.music->volume = 0.6;
        s.music->ducks = false;
    });
    const QString bare = outside(QStringLiteral("Song"));
    ASSERT_TRUE(QFile::copy(song, bare));
    model->importMusic(bare);
    ASSERT_TRUE(model->style().music);
    EXPECT_TRUE(model->style().music->file.endsWith(QStringLiteral(".m4a")));
    EXPECT_NE(model->style().music->file, first.file);
    EXPECT_DOUBLE_EQ(model->style().music->volume, 0.6);
    EXPECT_FALSE(model->style().music->ducks);
    EXPECT_EQ(packageFiles(QStringLiteral("music-")).size(), 2);

    // A file that cannot be read changes nothing and says so.
    const ProjectStyle before = model->style();
    model->importMusic(outside(QStringLiteral("missing.mp3")));
    EXPECT_EQ(model->style(), before);
    EXPECT_TRUE(model->exportError());

    model->removeMusic();
    EXPECT_FALSE(model->style().music);
    undo.undo();
    EXPECT_TRUE(model->style().music);
}

TEST_F(EditorImportsTest, PicturesAreStoredScaledDownUnderFreshNames) {
    open();
    const QString big = picture(5000, 3000);
    model->importWallpaper(big);
    ASSERT_TRUE(model->style().wallpaper);
    EXPECT_TRUE(model->style().wallpaper->startsWith(QStringLiteral("wallpaper-")));
    EXPECT_TRUE(model->style().wallpaper->endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::wallpaper);
    EXPECT_EQ(sizeOf(file(model->style().wallpaper->toUtf8().constData())), QSize(3840, 2304));

    model->importLogo(big);
    ASSERT_TRUE(model->style().logo);
    EXPECT_EQ(model->style().logo->opacity, 0.85);
    EXPECT_EQ(sizeOf(file(model->style().logo->file.toUtf8().constData())), QSize(1024, 614));

    // A second logo changes the file only.
    model->changeStyle([](ProjectStyle& s) {
        s.logo->size = 0.2;
        s.logo->onCards = false;
    });
    const ProjectLogo placed = *model->style().logo;
    model->importLogo(picture(40, 20));
    ProjectLogo second = *model->style().logo;
    EXPECT_NE(second.file, placed.file);
    second.file = placed.file;
    EXPECT_EQ(second, placed);
    EXPECT_EQ(packageFiles(QStringLiteral("logo-")).size(), 2);

    // Unreadable pictures change nothing and write nothing.
    const ProjectStyle before = model->style();
    QFile junk(outside(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    model->importLogo(junk.fileName());
    model->importWallpaper(junk.fileName());
    EXPECT_EQ(model->style(), before);
    EXPECT_EQ(model->exportError(), QStringLiteral("The picture could not be read."));
    EXPECT_EQ(packageFiles(QStringLiteral("logo-")).size(), 2);
    EXPECT_EQ(packageFiles(QStringLiteral("wallpaper-")).size(), 1);
}

TEST_F(EditorImportsTest, WallpaperRemovalAndBrandColour) {
    open();
    model->importWallpaper(picture(30, 20));
    model->removeWallpaper();
    EXPECT_FALSE(model->style().wallpaper);
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::gradient);

    model->applyBrandColor(std::nullopt);
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::gradient);
    model->applyBrandColor(RGBA{0.1, 0.2, 0.3, 1});
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::color);
    EXPECT_EQ(model->style().color, (RGBA{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(model->style().captionHighlight, (RGBA{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(model->style().cursorHaloColor, (RGBA{0.1, 0.2, 0.3, 0.45}));

    model->importWallpaper(picture(30, 20));
    model->changeStyle([](ProjectStyle& s) { s.backgroundKind = BackgroundKind::color; });
    model->removeWallpaper();
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::color);
}

TEST_F(EditorImportsTest, CameraMomentsAreKeptApartAndFocused) {
    open();
    model->seek(2);
    model->addCameraMoment(CameraMoment::Layout::sideBySide);
    ASSERT_EQ(model->style().cameraMoments.size(), 1u);
    const CameraMoment first = model->style().cameraMoments.front();
    EXPECT_DOUBLE_EQ(first.start, 2);
    EXPECT_DOUBLE_EQ(first.end, 6);
    EXPECT_EQ(model->focusedMomentID(), first.id);
    EXPECT_NEAR(model->currentTime(), 2.6, 1e-9);

    // Near the end the start is held half a second before it.
    model->seek(9.8);
    model->addCameraMoment(CameraMoment::Layout::cameraOnly);
    ASSERT_EQ(model->style().cameraMoments.size(), 2u);
    EXPECT_DOUBLE_EQ(model->style().cameraMoments.back().start, 9.5);
    EXPECT_DOUBLE_EQ(model->style().cameraMoments.back().end, 10);

    // A moment squeezed out by its neighbour is not focused.
    CameraMoment last = model->style().cameraMoments.back();
    model->removeCameraMoment(last.id);
    EXPECT_FALSE(model->focusedMomentID());
    CameraMoment edited = first;
    edited.start = 8;
    edited.end = 9.8;
    model->saveCameraMoment(edited);
    model->seek(9.8);
    model->addCameraMoment(CameraMoment::Layout::screenOnly);
    ASSERT_EQ(model->style().cameraMoments.size(), 1u);
    EXPECT_FALSE(model->focusedMomentID());

    // Unknown moments are neither added nor focused.
    CameraMoment stranger{QUuid::createUuid(), CameraMoment::Layout::cameraOnly, 1, 3};
    model->saveCameraMoment(stranger);
    model->focusCameraMoment(stranger.id);
    EXPECT_EQ(model->style().cameraMoments.size(), 1u);
    EXPECT_FALSE(model->focusedMomentID());

    edited.start = 2;
    edited.end = 2.8;
    model->saveCameraMoment(edited);
    model->focusCameraMoment(edited.id);
    EXPECT_EQ(model->focusedMomentID(), edited.id);
    EXPECT_NEAR(model->currentTime(), 2.4, 1e-9);
}

} // namespace
} // namespace nembor::test
