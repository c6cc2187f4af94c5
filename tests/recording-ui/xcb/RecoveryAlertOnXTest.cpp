// The launch's recovery offer on a real X display: an offer whose journal gave a reason and a
// folder of 900,000 characters each shows as an alert that lies on the screen with its buttons, and
// a reason that no line can break shows whole to its quoted end.
#include "recording-ui/RecoveryAlert.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

namespace nembor {
namespace {

// Shows the offer, lets `look` see the alert on the screen, then dismisses it.
void showOffer(const SessionRecovery::Offer& offer, const std::function<void(QMessageBox*)>& look) {
    bool seen = false;
    QTimer wait;
    wait.setInterval(50);
    QObject::connect(&wait, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box, 0)) return;
        wait.stop();
        seen = true;
        look(box);
        box->reject();
    });
    wait.start();
    EXPECT_EQ(askAboutInterruptedSession(offer), SessionRecovery::Answer::notNow);
    EXPECT_TRUE(seen) << "no alert was shown";
}

// The text of a widget that shows `text` as it is laid out there (a text view's document, or the
// one a selectable label draws), where that lies in the widget and how wide its lines may be.
struct ShownText {
    QWidget* widget = nullptr;
    const QTextDocument* document = nullptr;
    QPoint origin;
    int width = 0;
};

std::optional<ShownText> findShown(QWidget* box, const QString& text) {
    for (auto* edit : box->findChildren<QTextEdit*>())
        if (edit->isVisible() && edit->toPlainText() == text) {
            const QWidget* viewport = edit->viewport();
            const int margin = int(edit->document()->documentMargin());
            return ShownText{edit, edit->document(), viewport->geometry().topLeft() + QPoint(margin, margin),
                             viewport->width() - 2 * margin};
        }
    for (auto* label : box->findChildren<QLabel*>())
        if (const auto* document = label->findChild<QTextDocument*>();
            document && label->isVisible() && label->text() == text)
            return ShownText{label, document, label->contentsRect().topLeft(), label->contentsRect().width()};
    return std::nullopt;
}

// Where the character at `position` is drawn, in the coordinates of the shown text's widget.
QRect characterPlace(const ShownText& shown, int position) {
    const QTextBlock block = shown.document->findBlock(position);
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const QPointF at = layout->position() + QPointF(line.cursorToX(position - block.position()), line.y());
    const qreal end = line.cursorToX(position + 1 - block.position());
    return QRectF(at, QSizeF(std::max(1.0, end - line.cursorToX(position - block.position())), line.height()))
        .toAlignedRect()
        .translated(shown.origin);
}

TEST(RecoveryAlertOnX, AnOfferWithAVeryLongReasonFitsTheScreenWithItsButtons) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    SessionRecovery::Interrupted session;
    session.package = QStringLiteral("/data/Staging/A.kavrelnembor");
    session.marker = {QStringLiteral("video"), QDateTime::currentDateTimeUtc()};
    session.recording = true;
    session.finished = true;
    // Words and folders that a line may break between: unbounded, they would wrap into thousands of
    // lines.
    session.stopped = SessionJournal::Stopped{
        QStringLiteral("The movie “recording.mov” could not be written (") +
            QStringLiteral("no space left ").repeated(60'000) + QStringLiteral("on device)."),
        QStringLiteral("/data") + QStringLiteral("/Staging").repeated(112'500)};
    const SessionRecovery::Offer offer = SessionRecovery::offerFor(session);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::optional<QRect> shown;
    QStringList outside;
    showOffer(offer, [&](QMessageBox* box) {
        shown = box->frameGeometry();
        for (QAbstractButton* button : box->buttons()) {
            const QRect place(button->mapToGlobal(QPoint()), button->size());
            if (!screen.contains(place)) outside << button->text();
        }
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(screen.contains(*shown)) << "the alert stands at " << shown->x() << ", " << shown->y() << " ("
                                         << shown->width() << " x " << shown->height() << ")";
    EXPECT_TRUE(outside.isEmpty()) << "off the screen: " << outside.join(QStringLiteral(", ")).toStdString();
}

// A reason of 900,000 characters that no line can break (a name of letters and digits) is quoted by
// its ends around "…": a text that breaks only at words ran in two lines past the alert's edge, so
// the "…" and the reason's end were cut off.
TEST(RecoveryAlertOnX, AnUnbreakableReasonShowsWholeToItsQuotedEnd) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    SessionRecovery::Interrupted session;
    session.package = QStringLiteral("/data/Staging/A.kavrelguide");
    session.marker = {QStringLiteral("guide"), QDateTime::currentDateTimeUtc()};
    session.stepCount = 6;
    const QString end = QStringLiteral("LastOfTheReason");
    session.stopped = SessionJournal::Stopped{
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz").repeated(25'000) + end, std::nullopt};
    const SessionRecovery::Offer offer = SessionRecovery::offerFor(session);
    const qsizetype ellipsis = offer.message.indexOf(QChar(0x2026));
    ASSERT_GE(ellipsis, 0);
    ASSERT_GT(offer.message.indexOf(end + QLatin1Char('.')), ellipsis);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    showOffer(offer, [&](QMessageBox* box) {
        const std::optional<ShownText> shown = findShown(box, offer.message);
        ASSERT_TRUE(shown) << "the offer's text is shown in no text whose lines can be measured";
        int line = 0;
        for (QTextBlock block = shown->document->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i, ++line)
                EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), shown->width + 0.5)
                    << "line " << line + 1 << " is wider than the alert's text (" << shown->width << " px)";
        const QRect visible = shown->widget->visibleRegion().boundingRect();
        const QRect alert = box->frameGeometry();
        for (const auto& [what, position] :
             {std::pair{"the ellipsis", ellipsis}, std::pair{"the reason's end", offer.message.indexOf(end)},
              std::pair{"the reason's last letter", offer.message.indexOf(end) + end.size() - 1}}) {
            const QRect place = characterPlace(*shown, int(position));
            EXPECT_TRUE(visible.contains(place))
                << what << " is drawn at " << place.x() << ", " << place.y()
                << ", outside the text's visible " << visible.width() << " x " << visible.height();
            const QRect global(shown->widget->mapToGlobal(place.topLeft()), place.size());
            EXPECT_TRUE(alert.contains(global) && screen.contains(global)) << what << " lies off the alert";
        }
    });
}

} // namespace
} // namespace nembor
