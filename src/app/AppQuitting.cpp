#include "app/AppQuitting.h"

#include "editor-ui/EditorWindowController.h"
#include "editor/EditorModel.h"
#include "guide-editor/GuideEditorModel.h"
#include "platform/core/AppEnvironment.h"
#include "platform/instance/SingleInstance.h"
#include "recording/RecordingController.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QWidget>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(logAppQuitting, "nembor.app.quitting")

bool guideBusy(const GuideEditorModel& guide) {
    return guide.exporting().has_value() || guide.makingVideo();
}

} // namespace

bool mayQuitForUpdate(RecordingPhase capture, bool exportRunning) {
    const bool captureOpen = capture.isActive() || capture.kind == RecordingPhase::Kind::saving;
    return !captureOpen && !exportRunning;
}

bool exportRunning() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* project = qobject_cast<EditorWindow*>(window)) {
            if (EditorModel* model = project->session().model()) {
                if (model->isExporting()) return true;
                if (model->guideModel() && guideBusy(*model->guideModel())) return true;
            }
        }
        // Guide windows keep their model among their children.
        for (const GuideEditorModel* guide : window->findChildren<GuideEditorModel*>())
            if (guideBusy(*guide)) return true;
    }
    return false;
}

void quitAskingFirst(QWidget* window, std::function<bool()> running, std::function<void()> quit) {
    if (!quit) quit = [] { QCoreApplication::quit(); };
    if (!(running ? running() : exportRunning())) {
        quit();
        return;
    }
    auto* question = new QMessageBox(window);
    question->setWindowTitle(alertTitle());
    question->setIcon(QMessageBox::Warning);
    question->setText(QCoreApplication::translate("AppQuitting", "An export is still running"));
    question->setInformativeText(
        QCoreApplication::translate("AppQuitting", "Quitting now stops it, and its file is not written."));
    QPushButton* stop = question->addButton(
        QCoreApplication::translate("AppQuitting", "Stop Export and Quit"), QMessageBox::DestructiveRole);
    QPushButton* keep =
        question->addButton(QCoreApplication::translate("AppQuitting", "Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    question->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(question, &QMessageBox::buttonClicked, question, [stop, quit](QAbstractButton* button) {
        if (button == stop)
            QMetaObject::invokeMethod(QCoreApplication::instance(), quit, Qt::QueuedConnection);
    });
    question->open();
}

bool relaunchInto(const QString& program, const Relauncher& relauncher) {
    const bool wasPrimary = relauncher.instance && relauncher.instance->isPrimary();
    if (wasPrimary) relauncher.instance->release();
    const bool started = relauncher.start ? relauncher.start(program)
                                          : !program.isEmpty() && QProcess::startDetached(program, {});
    if (!started) {
        qCWarning(logAppQuitting) << "the installed program could not be started; this run goes on:"
                                  << program;
        if (wasPrimary) relauncher.instance->becomePrimary();
        return false;
    }
    if (relauncher.quit)
        relauncher.quit();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    return true;
}

Relauncher& appRelauncher() {
    static Relauncher shared;
    return shared;
}

bool relaunchApp() {
    return relaunchInto(QCoreApplication::applicationFilePath(), appRelauncher());
}

SelfUpdate::Quitting updateQuitting(QuitChecks checks, Relauncher relauncher) {
    if (!checks.capturePhase) checks.capturePhase = [] { return RecordingController::shared().phase(); };
    if (!checks.exportRunning) checks.exportRunning = [] { return exportRunning(); };
    SelfUpdate::Quitting quitting;
    quitting.prepareToQuit = [checks] {
        const bool may = mayQuitForUpdate(checks.capturePhase(), checks.exportRunning());
        if (!may) qCInfo(logAppQuitting) << "not quitting for the update: a capture or an export is running";
        return may;
    };
    quitting.relaunch = [relauncher](const QString& program) { return relaunchInto(program, relauncher); };
    return quitting;
}

} // namespace nembor
