#include "recording-ui/RecoveryAlert.h"

#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/AppEnvironment.h"
#include "recording/RecordingController.h"
#include "settings-kit/PlainText.h"
#include "settings-kit/WrappingText.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace nembor {

namespace {

// The box's message in a text that breaks a run too long for its line anywhere (a quoted reason or
// folder of one word), where the box's own label breaks only between words and lets such a run
// pass its edge, cut off. It takes the label's place, within the label's margins; the hidden label
// keeps the text for the box's own uses (what it reads aloud).
void wrapMessageAnywhere(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label || !box.layout()) return;
    auto* holder = new QWidget(&box);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(label->contentsMargins());
    auto* text = new WrappingText(label->text(), holder);
    text->setObjectName(QStringLiteral("message"));
    text->setFont(label->font());
    column->addWidget(text);
    delete box.layout()->replaceWidget(label, holder);
    label->hide();
}

} // namespace

SessionRecovery::Answer askAboutInterruptedSession(const SessionRecovery::Offer& offer, QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(alertTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(offer.title);
    box.setInformativeText(offer.message);
    showAsPlainText(&box);
    wrapMessageAnywhere(box);
    std::map<QAbstractButton*, SessionRecovery::Answer> answers;
    for (SessionRecovery::Answer answer : offer.buttons) {
        const auto role =
            answer == SessionRecovery::Answer::notNow ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(SessionRecovery::buttonTitle(answer), role);
        answers[button] = answer;
        if (answers.size() == 1) box.setDefaultButton(button);
    }
    // The application comes to the front before it asks.
    if (QWidget* window = QApplication::activeWindow()) window->raise();
    box.exec();
    const auto found = answers.find(box.clickedButton());
    return found != answers.end() ? found->second : SessionRecovery::Answer::notNow;
}

void showRecoveryError(const QString& message, QWidget* parent) {
    showPlainAlert(parent, alertTitle(), message);
}

void offerInterruptedSessions(std::function<void(const QString&)> openProject,
                              std::function<void(const QString&)> openGuide, std::function<void()> done) {
    SessionRecovery::LaunchServices services;
    services.stagingFolder = StorageLocations::shared().stagingFolder();
    services.stagingProblem = StorageLocations::shared().stagingProblem();
    services.ask = [](const SessionRecovery::Offer& offer) { return askAboutInterruptedSession(offer); };
    services.showError = [](const QString& message) { showRecoveryError(message); };
    services.move = [](const QString& package, const QString& name, const QString& extension,
                       std::function<void(std::expected<QString, PackageError>)> moved) {
        RecordingController::shared().moveToProjectsFolder(package, name, extension, std::move(moved));
    };
    services.reloadLibrary = [] { ProjectLibrary::shared().reload(); };
    services.openProject = std::move(openProject);
    services.openGuide = std::move(openGuide);
    SessionRecovery::checkAtLaunch(std::move(services), std::move(done));
}

} // namespace nembor
