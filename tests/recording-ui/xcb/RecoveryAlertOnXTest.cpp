// The launch's recovery offer on a real X display: an offer whose journal gave a reason and a
// folder of 900,000 characters each shows as an alert that lies on the screen with its buttons.
#include "recording-ui/RecoveryAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace nembor {
namespace {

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
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box, 0)) return;
        look.stop();
        shown = box->frameGeometry();
        for (QAbstractButton* button : box->buttons()) {
            const QRect place(button->mapToGlobal(QPoint()), button->size());
            if (!screen.contains(place)) outside << button->text();
        }
        box->reject();
    });
    look.start();
    EXPECT_EQ(askAboutInterruptedSession(offer), SessionRecovery::Answer::notNow);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(screen.contains(*shown)) << "the alert stands at " << shown->x() << ", " << shown->y() << " ("
                                         << shown->width() << " x " << shown->height() << ")";
    EXPECT_TRUE(outside.isEmpty()) << "off the screen: " << outside.join(QStringLiteral(", ")).toStdString();
}

} // namespace
} // namespace nembor
