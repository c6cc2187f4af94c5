#include "KitTestSupport.h"

#include "settings-kit/RZAboutPage.h"
#include "settings-kit/RZBox.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZLinkRow.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZText.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace nembor {
namespace {

RZAboutContent sampleContent() {
    RZAboutContent c;
    QPixmap icon(64, 64);
    icon.fill(Qt::darkCyan);
    c.icon = icon;
    c.name = QStringLiteral("Nembor");
    c.versionLine = QStringLiteral("Version 1.0 (1)");
    c.description =
        QStringLiteral("Turns a plain screen recording into a finished-looking video with zooms toward "
                       "clicks, a drawn cursor, a background, captions, cuts and music, and makes "
                       "step-by-step guides from the same captures.");
    c.linksTitle = QStringLiteral("Links");
    c.links.push_back(
        {QUuid::createUuid(), QStringLiteral("Website"), QStringLiteral("example.org"), std::nullopt, {}});
    c.links.push_back({QUuid::createUuid(),
                       std::nullopt,
                       QStringLiteral("What's New"),
                       QStringLiteral("arrow.up.right"),
                       {}});
    c.privacyTitle = QStringLiteral("Privacy");
    c.privacyHeadline = QStringLiteral("Everything stays on this computer.");
    c.privacyText = QStringLiteral("No recording ever leaves it.");
    return c;
}

struct AboutFixture {
    RZProbe probe;
    QWidget window;
    RZAboutPage* page;

    explicit AboutFixture(const RZAboutContent& content, int width = 900) {
        RZProbe::place(&window, &probe);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new RZAboutPage(content, nullptr);
        layout->addWidget(page);
        test::showAt(&window, width, 700);
    }
};

TEST(AboutPage, HeroIconStaysSquareAtTheTopAndTheDescriptionWrapsWithin440) {
    AboutFixture f(sampleContent());
    const QRectF icon = f.probe.frameNamed(QStringLiteral("aboutIcon")).value_or(QRectF());
    EXPECT_EQ(icon.size(), QSizeF(84, 84));
    EXPECT_EQ(icon.topLeft(), QPointF(20 + 2, 6 + 2));
    const QList<RZText*> texts = f.page->findChildren<RZText*>();
    RZText* name = nullptr;
    RZText* description = nullptr;
    for (RZText* t : texts) {
        if (t->text() == QStringLiteral("Nembor")) name = t;
        if (t->text().startsWith(QStringLiteral("Turns"))) description = t;
    }
    ASSERT_TRUE(name && description);
    EXPECT_EQ(name->mapTo(&f.window, QPoint()).y(), int(icon.top()));
    EXPECT_LE(description->width(), 440);
    EXPECT_GT(description->height(), 2 * QFontMetrics(description->font()).height()); // wrapped
}

TEST(AboutPage, LinksBecomeLabelledRowsOrLinkRows) {
    AboutFixture f(sampleContent());
    const auto& rows = f.page->linksGroup()->box()->rows();
    ASSERT_EQ(rows.size(), 2u);
    auto* labelled = qobject_cast<RZRow*>(rows[0]);
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->label()->text(), QStringLiteral("Website"));
    EXPECT_GT(labelled->control()->x(), labelled->label()->x());
    EXPECT_EQ(labelled->control()->geometry().right() + 1, labelled->width()); // at the trailing end
    EXPECT_NE(qobject_cast<RZLinkRow*>(rows[1]), nullptr);
}

TEST(AboutPage, PrivacyLinkAndLegalLinesShowOnlyWhenGiven) {
    {
        AboutFixture f(sampleContent());
        EXPECT_EQ(f.page->privacyGroup()->box()->separatorCount(), 0);
        EXPECT_EQ(f.page->legal(), nullptr);
        EXPECT_TRUE(f.probe.framesNamed(QStringLiteral("aboutLegal")).empty());
    }
    RZAboutContent content = sampleContent();
    content.privacyLink = RZAboutLink{QUuid::createUuid(),
                                      std::nullopt,
                                      QStringLiteral("Privacy Policy"),
                                      QStringLiteral("arrow.up.right"),
                                      {}};
    content.legal = {QStringLiteral("© Someone")};
    AboutFixture f(content);
    EXPECT_EQ(f.page->privacyGroup()->box()->separatorCount(), 1);
    ASSERT_NE(f.page->legal(), nullptr);
    EXPECT_EQ(f.page->legal()->findChildren<RZText*>().size(), 1);
    EXPECT_EQ(f.probe.framesNamed(QStringLiteral("aboutLegal")).size(), 1u);
}

} // namespace
} // namespace nembor
