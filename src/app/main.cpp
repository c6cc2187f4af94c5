#include "app/AppInfo.h"
#include "app/DesktopServices.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    nembor::installDesktopServices();
    QTextStream(stdout) << nembor::appDisplayName() << ' ' << nembor::appVersion() << '\n';
    return 0;
}
