// Texts from files, names and titles shown as typed: the tool tip text, the alert, the menu text and
// the wrapping text that the windows use for them, against texts that look like markup.
#include "settings-kit/PlainText.h"
#include "settings-kit/WrappingText.h"
#include "support/MarkupNames.h"
#include "support/WindowTesting.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

struct Named {
    QTemporaryDir folder;
    QString picture = folder.filePath(QStringLiteral("secret.png"));
    Named() { EXPECT_TRUE(test::makeRedPicture(picture)); }
    std::vector<QString> texts() const {
        return {test::markupName(), test::markupTitle(picture),
                QStringLiteral("Tom &amp; Jerry &lt;3 <b>bold</b>"),
                QStringLiteral("Two  spaces\nand a second line"), QStringLiteral("plain name.kavrelnembor")};
    }
};

TEST(PlainText, AToolTipShowsTheTextAsTypedAndAsksForNoPicture) {
    Named named;
    // The hostile title is what it claims: left to Qt's guess, it asks for the picture.
    EXPECT_EQ(test::asQtGuesses(test::markupTitle(named.picture)).asked.size(), 1u);
    for (const QString& text : named.texts()) {
        SCOPED_TRACE(text.toStdString());
        const test::Guessed shown = test::asQtGuesses(plainToolTip(text));
        EXPECT_EQ(shown.plain.toStdString(), text.toStdString());
        EXPECT_TRUE(shown.asked.empty());
    }
    EXPECT_EQ(plainToolTip(QString()), QString()); // no tip at all

    // Shown as a real tip: nothing red, neither letters nor the picture.
    QWidget owner;
    owner.resize(200, 100);
    ASSERT_TRUE(test::showAndWait(&owner));
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), plainToolTip(test::markupTitle(named.picture)),
                       &owner);
    QLabel* tip = test::shownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(test::redPixels(tip), 0);
    QToolTip::hideText();
}

TEST(PlainText, AnAlertShowsItsTextAndInformativeTextAsTyped) {
    Named named;
    for (const bool informative : {false, true}) {
        SCOPED_TRACE(informative ? "informative text" : "text");
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Guide"), QStringLiteral("Could not export"));
        if (informative)
            alert.setInformativeText(test::markupTitle(named.picture));
        else
            alert.setText(test::markupName());
        showAsPlainText(&alert);
        alert.show();
        ASSERT_TRUE(test::waitUntil([&] { return alert.isVisible(); }));
        EXPECT_EQ(test::redPixels(&alert), 0);
        const QString shown = informative ? test::markupTitle(named.picture) : test::markupName();
        bool found = false;
        for (QLabel* label : alert.findChildren<QLabel*>())
            if (label->text() == shown) {
                found = true;
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        EXPECT_TRUE(found);
        alert.hide();
    }
}

TEST(PlainText, AMenuItemShowsAnAmpersandAndGetsNoMnemonicFromIt) {
    const struct {
        QString name;
        QString shown;
    } cases[] = {{QStringLiteral("Tom & Jerry"), QStringLiteral("Tom && Jerry")},
                 {QStringLiteral("&Display"), QStringLiteral("&&Display")},
                 {QStringLiteral("DELL U2415"), QStringLiteral("DELL U2415")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(plainMenuText(c.name), c.shown);
        QAction item(plainMenuText(c.name));
        EXPECT_TRUE(QKeySequence::mnemonic(item.text()).isEmpty());
        EXPECT_EQ(item.iconText(), c.name); // what a menu draws, '&&' shown as one '&'
    }
}

// A text that may quote a path wraps within its width, a word wider than its line broken anywhere
// in it, and stays the text as typed: nothing is put into it to break it, markup shows as written.
TEST(PlainText, AWrappingTextBreaksALongPathAnywhereAndKeepsItWhole) {
    const Named named;
    std::vector<QString> texts = named.texts();
    texts.push_back(QStringLiteral("/tmp/0B1C2D3E-4150-6172-8394-15B6C7D8E9F0.kavrelguide/Images/"
                                   "6F1C0E2A-1B7D-4F7E-9C1A-2B3C4D5E6F70.png could not be written"));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        WrappingText shown(text);
        EXPECT_EQ(shown.text(), text);
        EXPECT_EQ(shown.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), text);
        shown.show();
        for (const int width : {90, 260}) {
            shown.resize(width, shown.heightForWidth(width));
            QCoreApplication::processEvents();
            EXPECT_GE(shown.height(), std::ceil(shown.document()->size().height())) << width;
            for (QTextBlock block = shown.document()->begin(); block.isValid(); block = block.next())
                for (int i = 0; i < block.layout()->lineCount(); ++i)
                    EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), width) << width;
        }
    }
}

} // namespace
} // namespace nembor
