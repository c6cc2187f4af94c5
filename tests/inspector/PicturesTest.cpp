// Pictures of the inspector's own sections, page by page, in their main states, light and dark.
// Each picture stacks the sections this library builds for a page as the inspector does, so that
// the sections that come from elsewhere do not change them.

#include "editor/EditorFixture.h"
#include "inspector/BackgroundSection.h"
#include "inspector/BrandSection.h"
#include "inspector/CalloutSection.h"
#include "inspector/CameraMomentSection.h"
#include "inspector/CameraSection.h"
#include "inspector/CaptionEditor.h"
#include "inspector/CaptionSection.h"
#include "inspector/ClickSoundsSection.h"
#include "inspector/ComputerAudioSection.h"
#include "inspector/CursorSection.h"
#include "inspector/CutsSection.h"
#include "inspector/HiddenAreaSection.h"
#include "inspector/InspectorView.h"
#include "inspector/KeyboardSection.h"
#include "inspector/LookSection.h"
#include "inspector/MusicSection.h"
#include "inspector/VoiceSection.h"
#include "model/BrandKit.h"
#include "model/LookLibrary.h"
#include "support/WindowTesting.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nembor::test {

class InspectorPictures : public EditorTest {
protected:
    // The sections in a column as wide as the inspector with its margins and spacing.
    std::unique_ptr<QWidget> column(const std::vector<std::function<QWidget*(QWidget*)>>& sections) {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(InspectorView::pageMargins);
        layout->setSpacing(14);
        for (const auto& make : sections)
            layout->addWidget(make(window.get()));
        layout->addStretch(1);
        return window;
    }

    void putPicture(const char* name, QColor color, QSize size) {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(file(name)));
    }
};

TEST_F(InspectorPictures, LookPage) {
    open();
    LookLibrary library(*defaults);
    BrandKit kit(*defaults, folder.filePath(QStringLiteral("support")));
    auto page = column({[&](QWidget* p) { return new LookSection(*model, library, p); },
                        [&](QWidget* p) { return new BrandSection(*model, kit, p); },
                        [&](QWidget* p) { return new BackgroundSection(*model, p); },
                        [&](QWidget* p) { return new CursorSection(*model, p); }});
    ASSERT_TRUE(showAndWait(page.get()));
    expectWindowPictures(page.get(), QStringLiteral("inspector-look"), {300, 1080});

    // A logo, a solid colour, the cursor's highlight, and the camera bubble hidden.
    putPicture("logo-pictures.png", QColor(230, 80, 40), {240, 80});
    putPicture("wallpaper-pictures.jpg", QColor(40, 120, 200), {320, 200});
    model->changeStyle([](ProjectStyle& s) {
        s.logo = ProjectLogo{};
        s.logo->file = QStringLiteral("logo-pictures.png");
        s.backgroundKind = BackgroundKind::color;
        s.color = RGBA{0.9, 0.4, 0.2, 1};
        s.wallpaper = QStringLiteral("wallpaper-pictures.jpg");
        s.cursorHalo = true;
        s.showCamera = false;
    });
    auto camera = column({[&](QWidget* p) { return new BrandSection(*model, kit, p); },
                          [&](QWidget* p) { return new BackgroundSection(*model, p); },
                          [&](QWidget* p) { return new CameraSection(*model, p); }});
    ASSERT_TRUE(showAndWait(camera.get()));
    auto* brand = camera->findChild<BrandSection*>();
    ASSERT_TRUE(waitUntil([&] { return brand->thumbnail()->hasPicture(); }));
    expectWindowPictures(camera.get(), QStringLiteral("inspector-look-logo-color"), {300, 1080});
}

TEST_F(InspectorPictures, EditPage) {
    open();
    BlurRegion area = newHiddenArea(recordingLength);
    area.start = 3.2;
    area.end = 7.5;
    area.follow = BlurFollow{};
    area.follow->target = BlurFollow::Target::face;
    area.follow->lost = {{4.1, 5.0}};
    model->saveBlur(area);
    BlurRegion whole = newHiddenArea(recordingLength);
    whole.kind = BlurRegion::Kind::pixelate;
    model->saveBlur(whole);
    model->changeStyle([](ProjectStyle& s) {
        s.edits.split(3.0, recordingLength);
        s.edits.setSpeed(2.0, 3.0);
    });
    model->seek(1);
    model->addCameraMoment(CameraMoment::Layout::cameraOnly);
    auto page = column({[&](QWidget* p) { return new CutsSection(*model, p); },
                        [&](QWidget* p) { return new CameraMomentSection(*model, p); },
                        [&](QWidget* p) { return new HiddenAreaSection(*model, p); }});
    ASSERT_TRUE(showAndWait(page.get()));
    expectWindowPictures(page.get(), QStringLiteral("inspector-edit"), {300, 760});
}

TEST_F(InspectorPictures, TextPage) {
    open();
    auto empty = column({[&](QWidget* p) { return new CalloutSection(*model, p); },
                         [&](QWidget* p) { return new CaptionSection(*model, p); },
                         [&](QWidget* p) { return new KeyboardSection(*model, p); }});
    ASSERT_TRUE(showAndWait(empty.get()));
    expectWindowPictures(empty.get(), QStringLiteral("inspector-text-empty"), {300, 520});

    Callout box;
    box.id = QUuid::createUuid();
    box.kind = Callout::Kind::box;
    box.start = 2;
    box.end = 5;
    Callout number = box;
    number.id = QUuid::createUuid();
    number.kind = Callout::Kind::number;
    number.text = QStringLiteral("3");
    number.color = RGBA::fromHex(QStringLiteral("#0A84FF"));
    number.start = 6.34;
    number.end = 9;
    model->saveCallout(box);
    model->saveCallout(number);
    model->changeStyle([](ProjectStyle& s) {
        s.captions = {CaptionCue{QUuid::createUuid(), 1, 2.5, QStringLiteral("hello world"), std::nullopt},
                      CaptionCue{QUuid::createUuid(), 4, 6, QStringLiteral("this is a test"), std::nullopt}};
        s.captionStyle = CaptionStyle::highlight;
    });
    auto created = column({[&](QWidget* p) { return new CalloutSection(*model, p); },
                           [&](QWidget* p) { return new CaptionSection(*model, p); }});
    ASSERT_TRUE(showAndWait(created.get()));
    expectWindowPictures(created.get(), QStringLiteral("inspector-text-captions"), {300, 560});

    auto* section = created->findChild<CaptionSection*>();
    clickNamed(created.get(), QStringLiteral("Edit Captions…"));
    ASSERT_NE(section->editor(), nullptr);
    expectWindowPictures(section->editor(), QStringLiteral("inspector-caption-editor"), {640, 520});
    // The times stay readable after a switch of appearance while the editor is shown.
    CaptionEditor* editor = section->editor();
    for (const bool dark : {true, false}) {
        setAppearance(dark);
        const QImage picture = editor->grab().toImage();
        for (QPushButton* time : editor->timeButtons())
            EXPECT_GE(
                contrastWithBackground(picture.copy(QRect(time->mapTo(editor, QPoint(0, 0)), time->size()))),
                4.5)
                << time->text().toStdString() << (dark ? " dark" : " light");
    }
}

TEST_F(InspectorPictures, SoundPage) {
    open();
    const QString music = file("music-pictures.m4a");
    QFile(music).open(QIODevice::WriteOnly);
    model->changeStyle([](ProjectStyle& s) {
        s.music = BackgroundMusic{};
        s.music->file = QStringLiteral("music-pictures.m4a");
        s.music->title = QStringLiteral("A rather long title of a calm piece for the background");
        s.music->volume = 0.25;
        s.music->ducks = true;
    });
    auto page = column({[&](QWidget* p) { return new VoiceSection(*model, p); },
                        [&](QWidget* p) { return new ComputerAudioSection(*model, p); },
                        [&](QWidget* p) { return new MusicSection(*model, p); },
                        [&](QWidget* p) { return new ClickSoundsSection(*model, p); }});
    ASSERT_TRUE(showAndWait(page.get()));
    expectWindowPictures(page.get(), QStringLiteral("inspector-sound"), {300, 820});
}

} // namespace nembor::test
