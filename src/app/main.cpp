#include "app/AboutView.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/DesktopServices.h"
#include "app/DocumentRouting.h"
#include "platform/capture/DisplayCheck.h"
#include "platform/core/BackendModule.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/AppStyle.h"
#include "platform/icons/SystemSymbol.h"
#include "platform/instance/SingleInstance.h"
#include "settings-kit/RZStyle.h"
#include "window-kit/AppValues.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QTextStream>

namespace {

// Prints "first paint" on standard output once the window has painted for the first time, for the
// start-up benchmark (NEMBOR_REPORT_FIRST_PAINT set).
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Reported once the paint has been handed to the window system.
            QTimer::singleShot(0, [] { QTextStream(stdout) << "first paint" << Qt::endl; });
        }
        return false;
    }
};

// The documents of the command line as absolute paths; arguments that are no local path are dropped.
// Unknown options, and keys followed by a package instead of a value, are reported on standard
// error. The user defaults take the launch arguments as read here.
QStringList launchDocuments(const QStringList& arguments) {
    const QString here = QDir::currentPath();
    const nembor::CommandLine line = nembor::readCommandLine(arguments, here);
    if (!line.unknownOptions.isEmpty())
        QTextStream(stderr) << nembor::unknownOptionsMessage(line.unknownOptions) << '\n';
    if (!line.keysWithoutValue.isEmpty())
        QTextStream(stderr) << nembor::keysWithoutValueMessage(line.keysWithoutValue) << '\n';
    // Kept for the whole run, as the store made on first use would be.
    nembor::SettingsStore::setShared(
        new nembor::SettingsStore(nembor::SettingsStore::defaultFilePath(), line.launchArguments));
    QStringList documents;
    for (const QString& argument : line.documents)
        if (auto location = nembor::documentLocation(argument, here)) documents << *location;
    return documents;
}

// A back-end module missing from the installation would stop the program the first time it is
// needed, perhaps in the middle of an edit: say so now, before anything is opened.
bool backEndModulesPresent() {
    const QStringList missing = nembor::module::missingModules();
    if (missing.isEmpty()) return true;
    const QString text =
        QCoreApplication::translate("main", "Kavrel Nembor cannot start: its installation lacks %1. Install "
                                            "Kavrel Nembor again.")
            .arg(missing.join(QStringLiteral(", ")));
    QTextStream(stderr) << text << '\n';
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, nembor::alertTitle(), text);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    using namespace nembor;
    if (isRunningTests()) {
        // A bare test host: the event loop and nothing else.
        QCoreApplication host(argc, argv);
        return host.exec();
    }
    // Qt's own platform choice (offscreen, for instance) is taken as given; otherwise the windows
    // need an X display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !x11DisplayReachable()) {
        QTextStream(stderr) << QCoreApplication::translate(
                                   "main",
                                   "Kavrel Nembor needs an X11 display. Start it in an X11 session, or set "
                                   "DISPLAY to a running X server.")
                            << '\n';
        return 1;
    }
    // The launch's startup notification id (or activation token), read before the window system's
    // connection takes it out of the environment: a running application it is handed to comes
    // forward with it.
    QString activationToken = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (activationToken.isEmpty()) activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    QApplication app(argc, argv);
    // What the settings file records as its writer's version, among others.
    QCoreApplication::setApplicationVersion(appVersion());
    QApplication::setStyle(makeAppStyle());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tovu.KavrelNembor"));
    if (!backEndModulesPresent()) return 1;
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList documents = launchDocuments(QCoreApplication::arguments());
    SingleInstance instance;
    if (!instance.becomePrimary()) {
        if (instance.handOver(documents, activationToken)) return 0;
        QTextStream(stderr) << QCoreApplication::translate(
                                   "main", "Kavrel Nembor is already running but did not answer.")
                            << '\n';
        return 1;
    }

    useAdwaitaIconTheme();
    QApplication::setWindowIcon(QIcon(appIconPixmap(256)));
    RZTheme::current() = RZTheme::application();
    installDesktopServices();

    AppShell shell;
    plugInWindows(shell);
    plugInUpdates(&instance);
    QObject::connect(&instance, &SingleInstance::openRequested, &shell,
                     [&shell](const QStringList& handed, const QString& token) {
                         shell.openFromLaterLaunch(handed, token);
                     });
    QObject::connect(&instance, &SingleInstance::reopenRequested, &shell,
                     [&shell](const QString& token) { shell.reopen(token); });
    shell.start(documents);
    if (qEnvironmentVariableIsSet("NEMBOR_REPORT_FIRST_PAINT") && shell.homeWindow())
        new FirstPaintReporter(shell.homeWindow());
    return app.exec();
}
