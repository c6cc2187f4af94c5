#pragma once

// An Xvfb of the test's own, on a display number it picks itself; $DISPLAY names it while this
// lives, so that the code under test, and the programs the test starts, use it and leave the
// display that the other tests share as it was.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QStringList>

namespace nembor::test {

class OwnXServer {
public:
    // `arguments` come after the display's own (for example "-extension", "Composite").
    explicit OwnXServer(QSize size = QSize(1280, 800), const QStringList& arguments = {})
        : saved_(qgetenv("DISPLAY")), hadDisplay_(qEnvironmentVariableIsSet("DISPLAY")) {
        // The server tries display numbers until one is free and writes it on standard output.
        server_.start(QStringLiteral("Xvfb"),
                      QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                  QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                          arguments);
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty()) return;
        display_ = ':' + number;
        qputenv("DISPLAY", display_);
    }
    ~OwnXServer() {
        if (hadDisplay_)
            qputenv("DISPLAY", saved_);
        else
            qunsetenv("DISPLAY");
        server_.terminate();
        if (!server_.waitForFinished(3000)) server_.kill();
        server_.waitForFinished(3000);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // False when the server did not start; $DISPLAY is then left as it was.
    bool running() const { return !display_.isEmpty(); }

private:
    QByteArray saved_;
    bool hadDisplay_;
    QProcess server_;
    QByteArray display_;
};

} // namespace nembor::test
