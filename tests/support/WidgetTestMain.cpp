// Widget test entry: a QApplication (offscreen under CTest) in the style the application uses, with
// a fixed font so that pictures of windows are the same on every machine.
#include "platform/gui/AppStyle.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(nembor::makeAppStyle());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    // A text cursor that never blinks, so a picture of a focused field does not depend on the moment.
    QApplication::setCursorFlashTime(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
