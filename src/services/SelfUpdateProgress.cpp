#include "services/SelfUpdateProgress.h"

#include <QCoreApplication>

namespace nembor {

void SelfUpdateProgress::setPhase(const SelfUpdatePhase& phase) {
    if (phase_ == phase) return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

namespace SelfUpdatePanel {

QString title() {
    //: Update progress window: title, the app's name without Kavrel
    return QCoreApplication::translate("SelfUpdateView", "Updating Nembor");
}

QString buttonTitle(const SelfUpdatePhase& phase) {
    switch (button(phase)) {
    case Button::cancel:
        return QCoreApplication::translate("SelfUpdateView", "Cancel");
    case Button::restart:
        //: Update progress window: quits and reopens the app to finish the update
        return QCoreApplication::translate("SelfUpdateView", "Restart Nembor");
    case Button::none:
        break;
    }
    return {};
}

QString statusText(const SelfUpdatePhase& phase) {
    switch (phase.kind) {
    case SelfUpdatePhase::Kind::downloading:
        //: Update progress window
        return QCoreApplication::translate("SelfUpdateView", "Downloading…");
    case SelfUpdatePhase::Kind::preparing:
        //: Update progress window
        return QCoreApplication::translate("SelfUpdateView", "Getting ready…");
    case SelfUpdatePhase::Kind::installing:
        //: Update progress window
        return QCoreApplication::translate("SelfUpdateView",
                                           "Installing. Kavrel Nembor opens again in a moment.");
    case SelfUpdatePhase::Kind::waitingToQuit:
        //: Update progress window
        return QCoreApplication::translate(
            "SelfUpdateView",
            "Kavrel Nembor needs to quit to finish. Save what you are editing, then click Restart Nembor.");
    }
    return {};
}

Bar bar(const SelfUpdatePhase& phase) {
    if (phase.kind == SelfUpdatePhase::Kind::waitingToQuit) return Bar::none;
    if (phase.kind == SelfUpdatePhase::Kind::downloading && phase.fraction) return Bar::determinate;
    return Bar::indeterminate;
}

Button button(const SelfUpdatePhase& phase) {
    switch (phase.kind) {
    case SelfUpdatePhase::Kind::downloading:
    case SelfUpdatePhase::Kind::preparing:
        return Button::cancel;
    case SelfUpdatePhase::Kind::waitingToQuit:
        return Button::restart;
    case SelfUpdatePhase::Kind::installing:
        return Button::none;
    }
    return Button::none;
}

} // namespace SelfUpdatePanel
} // namespace nembor
