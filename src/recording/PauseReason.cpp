#include "recording/PauseReason.h"

#include <QCoreApplication>

namespace nembor {

namespace {
QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Recording", text, comment);
}
} // namespace

std::optional<QString> message(PauseReason reason) {
    switch (reason) {
    case PauseReason::user:
        return std::nullopt;
    case PauseReason::sleep:
        return tr("Paused because the computer went to sleep. Resume when you are ready.",
                  "Control bar: why the recording is paused");
    case PauseReason::displaySleep:
        return tr("Paused because the displays went to sleep. Resume when you are ready.",
                  "Control bar: why the recording is paused");
    case PauseReason::userSwitched:
        return tr("Paused because another user took over. Resume when you are ready.",
                  "Control bar: why the recording is paused");
    }
    return std::nullopt;
}

} // namespace nembor
