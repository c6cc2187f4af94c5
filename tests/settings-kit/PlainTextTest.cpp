// Texts from files, names and titles shown as typed: the tool tip text, the alert and the menu text
// that the windows use for them, against texts that look like markup.
#include "settings-kit/PlainText.h"
#include "support/MarkupNames.h"
#include "support/WindowTesting.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
} // namespace nembor
