// The inspector's pages and sections on a real editor model, driven by real input: every change
// lands in the style through the model, and undo restores it.

#include "editor/EditorFixture.h"
#include "inspector/BackgroundPicker.h"
#include "inspector/BrandSection.h"
#include "inspector/CaptionEditor.h"
#include "inspector/CaptionSection.h"
#include "inspector/HiddenAreaSection.h"
#include "model/BackgroundGradient.h"
#include "inspector/InspectorView.h"
#include "inspector/LabeledSlider.h"
#include "inspector/LookSection.h"
#include "inspector/RowControls.h"
#include "model/BrandKit.h"
#include "model/LookLibrary.h"
#include "speech/SpeechMovie.h"
#include "support/WindowTesting.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace nembor::test {

class InspectorPagesTest : public EditorTest {
protected:
    void TearDown() override {
        EditorModel::setSharedFileChooser({});
        EditorTest::TearDown();
    }

    // The inspector on a page, shown at the width the editor gives it.
    std::unique_ptr<InspectorView> inspectorOn(InspectorPage page) {
        pages = std::make_unique<InspectorPageStore>(*defaults);
        pages->setPage(page);
        auto view = std::make_unique<InspectorView>(*model, *pages);
        view->resize(300, 900);
        EXPECT_TRUE(showAndWait(view.get()));
        return view;
    }

    // Every file panel answers with this file.
    static void answerPanelsWith(const QString& file) {
        EditorModel::setSharedFileChooser(
            [file](const QString&, const QString&, const QStringList&, QWidget*,
                   std::function<void(std::optional<QString>)> done) { done(file); });
    }

    // The visible control of that kind with that accessible name (a row's title label may share it).
    template <class T> T* named(QWidget* root, const char* name) {
        for (T* widget : root->findChildren<T*>())
            if (widget->isVisible() && accessibleName(widget) == QString::fromUtf8(name)) return widget;
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }

    // Drags a slider's handle to a fraction of its groove in a few moves, the clock moving on.
    void dragSlider(QSlider* slider, double to) {
        const QPoint from(slider->width() * (slider->value() - slider->minimum()) /
                              std::max(1, slider->maximum() - slider->minimum()),
                          slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        const int targetX = int(to * slider->width());
        for (int i = 1; i <= 5; ++i) {
            clock->advance(0.1);
            QTest::mouseMove(slider, QPoint(from.x() + (targetX - from.x()) * i / 5, from.y()));
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(targetX, from.y()));
    }

    std::unique_ptr<InspectorPageStore> pages;
};

TEST_F(InspectorPagesTest, LookPageSlidersBackgroundTilesAndWallpaper) {
    open();
    auto inspector = inspectorOn(InspectorPage::look);
    // A new style's values.
    for (const auto& [title, text] : {std::pair("Padding", "35%"), std::pair("Corners", "50%"),
                                      std::pair("Shadow", "60%"), std::pair("Size", "1.6x")}) {
        auto* slider = named<QSlider>(inspector.get(), title);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(qobject_cast<LabeledSlider*>(slider->parentWidget())->valueText(), QString::fromUtf8(text));
    }
    EXPECT_EQ(findByName(inspector.get(), QStringLiteral("Color")), nullptr);

    // Padding: a drag is one change of the preview and one undo step.
    clock->advance(5);
    const int steps = undo.undoCount();
    int plans = 0;
    QObject::connect(model.get(), &EditorModel::planChanged, [&] { ++plans; });
    auto* padding = named<QSlider>(inspector.get(), "Padding");
    dragSlider(padding, 1.0);
    EXPECT_GT(plans, 0);
    EXPECT_NEAR(model->style().padding, 0.2, 0.01);
    EXPECT_NEAR(model->plan().style.padding, model->style().padding, 1e-9);
    EXPECT_EQ(qobject_cast<LabeledSlider*>(padding->parentWidget())->valueText(), QStringLiteral("100%"));
    EXPECT_EQ(undo.undoCount(), steps + 1);
    undo.undo();
    EXPECT_DOUBLE_EQ(model->style().padding, 0.07);

    // The solid-colour tile keeps the colour and shows the well; a translucent pick is stored opaque.
    clickNamed(inspector.get(), QStringLiteral("Solid color"));
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::color);
    auto* well = named<ColorWell>(inspector.get(), "Color");
    ASSERT_NE(well, nullptr);
    click(well);
    auto* dialog = inspector->findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(255, 0, 51, 128));
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(model->style().color, (RGBA{1, 0, 0.2, 1}));

    // A preset tile.
    clickNamed(inspector.get(), BackgroundGradient::presets()[2].name);
    EXPECT_EQ(std::pair(model->style().backgroundKind, model->style().gradient),
              std::pair(BackgroundKind::gradient, std::int64_t(2)));

    // The user's own picture: through the panel, decoded, thumbnailed on a worker.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    const QString file = folder.filePath(QStringLiteral("calm.png"));
    ASSERT_TRUE(picture.save(file));
    answerPanelsWith(file);
    clickNamed(inspector.get(), QStringLiteral("Use a picture of your own"));
    ASSERT_TRUE(model->style().wallpaper);
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::wallpaper);
    auto* picker = inspector->findChild<BackgroundPicker*>();
    ASSERT_NE(picker, nullptr);
    BackgroundTileButton* tile = picker->tiles().back();
    EXPECT_EQ(tile->id().tile, BackgroundTile::picture);
    EXPECT_TRUE(tile->isSelected());
    ASSERT_TRUE(waitUntil([&] { return !picker->tiles().back()->picture().isNull(); }));
    EXPECT_LE(std::max(picker->tiles().back()->picture().width(), picker->tiles().back()->picture().height()),
              BackgroundPicker::thumbnailPixels);
    EXPECT_NE(findByName(inspector.get(), QStringLiteral("Blur")), nullptr);

    // Removing it goes back to the gradient chosen before; one undo brings the picture back.
    clickNamed(inspector.get(), QStringLiteral("Remove the wallpaper"));
    EXPECT_EQ(std::pair(model->style().backgroundKind, model->style().gradient),
              std::pair(BackgroundKind::gradient, std::int64_t(2)));
    EXPECT_EQ(findByName(inspector.get(), QStringLiteral("Blur")), nullptr);
    undo.undo();
    EXPECT_EQ(model->style().backgroundKind, BackgroundKind::wallpaper);

    // With the cursor hidden its rows keep their values but cannot be changed.
    clickNamed(inspector.get(), QStringLiteral("Show cursor"));
    EXPECT_FALSE(model->style().showCursor);
    EXPECT_FALSE(named<QSlider>(inspector.get(), "Size")->isEnabled());
    EXPECT_EQ(
        qobject_cast<LabeledSlider*>(named<QSlider>(inspector.get(), "Size")->parentWidget())->valueText(),
        QStringLiteral("1.6x"));
}

TEST_F(InspectorPagesTest, BrandLogoFromAPictureAndTheFont) {
    open();
    const QString support = folder.filePath(QStringLiteral("support"));
    BrandKit kit(*defaults, support);
    BrandSection section(*model, kit);
    section.resize(280, 400);
    ASSERT_TRUE(showAndWait(&section));
    EXPECT_EQ(findByName(&section, QStringLiteral("Add Brand Logo")), nullptr);
    EXPECT_EQ(findByName(&section, QStringLiteral("Use the Brand Color")), nullptr);

    QImage logo(800, 200, QImage::Format_ARGB32);
    logo.fill(QColor(200, 40, 40, 200));
    const QString file = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(file));
    answerPanelsWith(file);
    clickNamed(&section, QStringLiteral("Add a Logo…"));
    ASSERT_TRUE(model->style().logo);
    const ProjectLogo placed = *model->style().logo;
    EXPECT_EQ(std::tuple(placed.horizontal, placed.vertical, placed.size, placed.opacity, placed.onCards),
              std::tuple(TextHorizontal::trailing, TextVertical::top, 0.08, 0.85, true));
    EXPECT_TRUE(placed.file.startsWith(QStringLiteral("logo-")));
    ASSERT_TRUE(waitUntil([&] { return section.thumbnail()->hasPicture(); }));

    // The logo's controls write only its own fields.
    clickNamed(&section, QStringLiteral("On the intro and outro cards"));
    EXPECT_FALSE(model->style().logo->onCards);

    // "System" clears the font; a project font from elsewhere is listed last and selected.
    model->changeStyle([](ProjectStyle& s) { s.fontFamily = QStringLiteral("Some Other Face"); });
    auto* font = named<QComboBox>(&section, "Font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->currentText(), QStringLiteral("Some Other Face"));
    EXPECT_EQ(font->currentIndex(), font->count() - 1);
    font->setFocus();
    QTest::keyClick(font, Qt::Key_Home);
    EXPECT_EQ(model->style().fontFamily, std::nullopt);
    EXPECT_EQ(font->findText(QStringLiteral("Some Other Face")), -1);

    // The brand colour, twice: one step.
    kit.setColor(RGBA{0.1, 0.5, 0.9, 1});
    clock->advance(5);
    const int steps = undo.undoCount();
    clickNamed(&section, QStringLiteral("Use the Brand Color"));
    clickNamed(&section, QStringLiteral("Use the Brand Color"));
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_EQ(model->style().cursorHaloColor, (RGBA{0.1, 0.5, 0.9, 0.45}));

    clickNamed(&section, QStringLiteral("Remove the logo"));
    EXPECT_FALSE(model->style().logo);
    undo.undo();
    undo.undo();
    EXPECT_TRUE(model->style().logo);
}

TEST_F(InspectorPagesTest, MusicIsChosenAndPlaysInTheMix) {
    open();
    auto inspector = inspectorOn(InspectorPage::sound);
    std::vector<std::int16_t> tone(48000 * 2);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(8000 * std::sin(double(i) * 2 * 3.14159 * 440 / 48000));
    const QString file = folder.filePath(QStringLiteral("theme.wav"));
    writeWav(file, tone, 48000);
    answerPanelsWith(file);
    clickNamed(inspector.get(), QStringLiteral("Choose Music…"));
    ASSERT_TRUE(model->style().music);
    EXPECT_TRUE(model->style().music->file.startsWith(QStringLiteral("music-")));
    EXPECT_TRUE(model->style().music->file.endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(model->style().music->title, QStringLiteral("theme"));
    EXPECT_EQ(std::pair(model->style().music->volume, model->style().music->ducks), std::pair(0.25, true));
    // The mix has it.
    ASSERT_TRUE(model->plan().musicURL);
    EXPECT_TRUE(model->plan().musicURL->endsWith(model->style().music->file));
    auto* title = inspector->findChild<QLabel*>(QStringLiteral("musicTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("theme"));

    clickNamed(inspector.get(), QStringLiteral("Lower while someone speaks"));
    EXPECT_FALSE(model->style().music->ducks);
    clickNamed(inspector.get(), QStringLiteral("Remove the music"));
    EXPECT_FALSE(model->style().music);
    EXPECT_NE(findByName(inspector.get(), QStringLiteral("Choose Music…")), nullptr);
    undo.undo();
    EXPECT_TRUE(model->style().music);

    // Without typing recorded, "Typing sounds" cannot be changed and the note says why.
    EXPECT_FALSE(named<QCheckBox>(inspector.get(), "Typing sounds")->isEnabled());
    clickNamed(inspector.get(), QStringLiteral("Click sounds"));
    EXPECT_FALSE(model->style().clickSounds);
    model->changeStyle([](ProjectStyle& s) { s.typingSounds = false; });
    EXPECT_FALSE(named<QSlider>(inspector.get(), "Click and typing volume")->isEnabled());
}

TEST_F(InspectorPagesTest, HiddenAreaListOpensTheSheetRemovesAndGoesToTheLostTarget) {
    open();
    std::optional<std::pair<BlurRegion, bool>> opened;
    InspectorView::setBlurSheetFactory(
        [&](EditorModel&, const BlurRegion& region, bool isNew, std::function<void()>, QWidget*) -> QWidget* {
            opened = std::pair(region, isNew);
            return nullptr;
        });
    BlurRegion following = newHiddenArea(recordingLength);
    following.start = 3.2;
    following.end = 7.5;
    following.follow = BlurFollow{};
    following.follow->target = BlurFollow::Target::face;
    following.follow->lost = {{4.1, 5.0}};
    model->saveBlur(following);
    clock->advance(5);
    auto inspector = inspectorOn(InspectorPage::edit);

    clickNamed(inspector.get(), QStringLiteral("Hide an Area…"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->second);
    EXPECT_DOUBLE_EQ(opened->first.end, recordingLength);
    EXPECT_EQ(model->style().blurs.size(), 1u); // not stored until the sheet saves it

    clickNamed(inspector.get(), lostTargetText(4.1));
    EXPECT_NEAR(model->currentTime(), 4.1, 1e-6);

    const QString name = BlurRegion::title(BlurRegion::Kind::blur) + QStringLiteral(", 0:03.2 - 0:07.5");
    clickNamed(inspector.get(), QStringLiteral("Edit ") + name);
    EXPECT_FALSE(opened->second);
    EXPECT_EQ(opened->first.id, following.id);
    clickNamed(inspector.get(), QStringLiteral("Remove ") + name);
    EXPECT_TRUE(model->style().blurs.empty());
    EXPECT_EQ(findByName(inspector.get(), QStringLiteral("Remove ") + name), nullptr);
    undo.undo();
    ASSERT_EQ(model->style().blurs.size(), 1u);
    EXPECT_NE(findByName(inspector.get(), QStringLiteral("Remove ") + name), nullptr);
    InspectorView::setBlurSheetFactory({});
}

TEST_F(InspectorPagesTest, SpeedUpWaitingSaysWhatItDid) {
    open();
    auto inspector = inspectorOn(InspectorPage::edit);
    EXPECT_EQ(findByName(inspector.get(), QStringLiteral("Everything at Normal Speed")), nullptr);
    clickNamed(inspector.get(), QStringLiteral("Speed Up Waiting"));
    ASSERT_TRUE(waitUntil([&] { return !model->isListening() && statusNote->text().has_value(); }, 30000));
    // The recording is one steady sound with two click groups: at most one wait between them.
    const QString said = *statusNote->text();
    if (model->style().edits.speeds.empty()) {
        EXPECT_EQ(said, QStringLiteral("No waiting found: something happens at least every few seconds."));
    } else {
        EXPECT_TRUE(said.startsWith(QStringLiteral("Sped up 1 wait. The video is "))) << said.toStdString();
        EXPECT_NE(findByName(inspector.get(), QStringLiteral("Everything at Normal Speed")), nullptr);
        clickNamed(inspector.get(), QStringLiteral("Everything at Normal Speed"));
        EXPECT_TRUE(model->style().edits.speeds.empty());
    }
    auto* transition = named<QComboBox>(inspector.get(), "At cuts");
    transition->setFocus();
    QTest::keyClick(transition, Qt::Key_Home);
    EXPECT_EQ(model->style().transition, CutTransition::none);
}

TEST_F(InspectorPagesTest, LooksApplySaveAndDelete) {
    open();
    LookLibrary library(*defaults);
    LookSection section(*model, library);
    section.resize(280, 400);
    ASSERT_TRUE(showAndWait(&section));
    ASSERT_EQ(section.items().size(), Look::builtIn().size());
    model->changeStyle([](ProjectStyle& s) { s.texts.push_back(TextOverlay{}); });
    clock->advance(5);

    click(section.items()[1]);
    EXPECT_TRUE(section.items()[1]->isCurrent());
    EXPECT_EQ(model->style().texts.size(), 1u); // content stays

    clickNamed(&section, QStringLiteral("Save This Look…"));
    ASSERT_NE(section.saveAlert(), nullptr);
    QTest::keyClicks(section.nameField(), QStringLiteral(" Mine "));
    QTest::keyClick(section.nameField(), Qt::Key_Return);
    ASSERT_EQ(library.saved().size(), 1u);
    EXPECT_EQ(library.saved()[0].name, QStringLiteral("Mine"));
    EXPECT_TRUE(library.saved()[0].style.texts.empty());
    ASSERT_EQ(section.items().size(), Look::builtIn().size() + 1);
    // Both the built-in look and its saved copy are current.
    EXPECT_TRUE(section.items()[1]->isCurrent());
    EXPECT_TRUE(section.items().back()->isCurrent());

    // Deleting the saved look from its own menu rebuilds the rows under that menu.
    QPointer<LookItem> saved = section.items().back();
    ASSERT_TRUE(chooseFromContextMenu(saved, QStringLiteral("Delete Look")));
    EXPECT_TRUE(library.saved().empty());
    ASSERT_EQ(section.items().size(), Look::builtIn().size());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(saved);
    click(section.items()[0]);
    EXPECT_TRUE(section.items()[0]->isCurrent());
}

// Captions made from real speech on this computer, then corrected in the sheet.
TEST_F(InspectorPagesTest, CaptionsFromSpeechAndTheirEditor) {
    std::vector<SpokenSentence> sentences{{QStringLiteral("hello world"), 1.0},
                                          {QStringLiteral("this is a test"), 4.0}};
    const QString wav = folder.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(speak(folder.path(), sentences, recordingLength, wav));
    QFile::remove(file(PackageLayout::recordingFile));
    ASSERT_TRUE(muxMovie(file(PackageLayout::recordingFile), recordingLength, {wav}));
    open();
    model->setCaptionLanguage(QStringLiteral("en-US"));
    auto inspector = inspectorOn(InspectorPage::text);
    auto* section = inspector->findChild<CaptionSection*>();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !model->captionLanguages().empty(); }));
    EXPECT_EQ(named<QComboBox>(inspector.get(), "Language")->currentData().toString(),
              QStringLiteral("en-US"));
    EXPECT_NE(
        findByName(inspector.get(), QStringLiteral("Turn what you say into captions. Nembor listens on this "
                                                   "computer; nothing is uploaded.")),
        nullptr);

    clickNamed(inspector.get(), QStringLiteral("Create Captions"));
    EXPECT_NE(findByName(inspector.get(), QStringLiteral("Cancel Captions")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !model->captionStage(); }, 120000));
    ASSERT_FALSE(model->captionError()) << model->captionError()->toStdString();
    ASSERT_FALSE(model->style().captions.empty());
    EXPECT_TRUE(named<QCheckBox>(inspector.get(), "Show captions")->isChecked());
    EXPECT_EQ(findByName(inspector.get(), QStringLiteral("Word color")), nullptr); // classic

    clickNamed(inspector.get(), QStringLiteral("Edit Captions…"));
    CaptionEditor* editor = section->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->fields().size(), model->style().captions.size());
    // A burst of typing is one undo step; the times and words stay.
    clock->advance(5);
    const int steps = undo.undoCount();
    const CaptionCue before = model->style().captions[0];
    QLineEdit* field = editor->fields()[0];
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" again"));
    EXPECT_EQ(model->style().captions[0].text, before.text + QStringLiteral(" again"));
    EXPECT_EQ(model->style().captions[0].words, before.words);
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_EQ(field->text(), before.text + QStringLiteral(" again"));

    click(editor->timeButtons()[0]);
    EXPECT_NEAR(model->currentTime(), before.start + 0.05, 1e-6);

    undo.undo();
    EXPECT_EQ(model->style().captions[0].text, before.text);
    EXPECT_EQ(editor->fields()[0]->text(), before.text);
}

} // namespace nembor::test
