// The edit and text page sections in their main states, light and dark.

#include "inspector/CardSection.h"
#include "inspector/ChapterSection.h"
#include "inspector/SelectedZoomSection.h"
#include "inspector/TextSection.h"
#include "inspector/VersionsSection.h"
#include "inspector/ZoomAreaPicker.h"
#include "inspector/ZoomSection.h"
#include "SectionTesting.h"

namespace nembor::test {

class InspectorSectionsPictures : public EditorTest {};

TEST_F(InspectorSectionsPictures, ChaptersCardsAndVersions) {
    EditorModel& editor = open();
    editor.changeStyle([](ProjectStyle& style) {
        style.chapters = {{QUuid::createUuid(), 0, QStringLiteral("Welcome")},
                          {QUuid::createUuid(), 3, QStringLiteral("Setup")},
                          {QUuid::createUuid(), 8, QStringLiteral("Wrap-up")}};
        style.intro.isOn = true;
        style.intro.title = QStringLiteral("Making a guide");
        style.outro.isOn = true;
        style.outro.action = QStringLiteral("Subscribe");
        style.versions = std::vector{FrameShape::landscape, FrameShape::vertical};
    });
    editor.setPreviewShape(FrameShape::vertical);
    {
        SectionHost host;
        host.hold(new ChapterSection(editor));
        ASSERT_TRUE(showAndWait(&host));
        expectWindowPictures(&host, QStringLiteral("inspector-chapters"), QSize(300, 260));
    }
    {
        SectionHost host;
        host.hold(new CardSection(editor));
        ASSERT_TRUE(showAndWait(&host));
        expectWindowPictures(&host, QStringLiteral("inspector-cards"), QSize(300, 520));
    }
    {
        SectionHost host;
        host.hold(new VersionsSection(editor));
        ASSERT_TRUE(showAndWait(&host));
        expectWindowPictures(&host, QStringLiteral("inspector-versions"), QSize(300, 360));
    }
}

TEST_F(InspectorSectionsPictures, TextWithAnOpenLowerThird) {
    EditorModel& editor = open();
    editor.seek(1);
    editor.addText();
    editor.addText();
    editor.changeStyle([](ProjectStyle& style) {
        style.texts.back() = style.texts.back().restyled(TextOverlay::Style::lowerThird);
        style.texts.back().text = QStringLiteral("Ada Lovelace\nAnalyst");
    });
    SectionHost host;
    host.hold(new TextSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    expectWindowPictures(&host, QStringLiteral("inspector-text"), QSize(300, 560));
}

TEST_F(InspectorSectionsPictures, ZoomAndSelectedZoom) {
    EditorModel& editor = open();
    editor.setSelectedZoomID(editor.workingZooms().front().id);
    SectionHost host;
    host.hold(new ZoomSection(editor));
    auto* selected = new SelectedZoomSection(editor);
    host.layout()->addWidget(selected);
    ASSERT_TRUE(showAndWait(&host));
    ASSERT_TRUE(waitUntil([&] { return selected->picker()->image().has_value(); }, 20000));
    expectWindowPictures(&host, QStringLiteral("inspector-zoom"), QSize(300, 720));
}

} // namespace nembor::test
