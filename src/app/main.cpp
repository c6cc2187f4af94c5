#include "app/AppInfo.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << nembor::appDisplayName() << ' ' << nembor::appVersion() << '\n';
    return 0;
}
