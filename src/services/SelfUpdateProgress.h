#pragma once

// The phase of an update installation, observed by the progress panel, and what the panel shows
// for each phase. Threads: main thread only.

#include <QObject>
#include <QString>

#include <optional>

namespace nembor {

struct SelfUpdatePhase {
    enum class Kind { downloading, preparing, installing, waitingToQuit };
    Kind kind = Kind::preparing;
    std::optional<double> fraction; // downloading only: 0 to 1, none while the size is unknown

    static SelfUpdatePhase downloading(std::optional<double> fraction = std::nullopt) {
        return {Kind::downloading, fraction};
    }
    static SelfUpdatePhase preparing() { return {Kind::preparing, std::nullopt}; }
    static SelfUpdatePhase installing() { return {Kind::installing, std::nullopt}; }
    static SelfUpdatePhase waitingToQuit() { return {Kind::waitingToQuit, std::nullopt}; }
    friend bool operator==(const SelfUpdatePhase&, const SelfUpdatePhase&) = default;
};

class SelfUpdateProgress : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const SelfUpdatePhase& phase() const { return phase_; }
    void setPhase(const SelfUpdatePhase& phase);

Q_SIGNALS:
    void phaseChanged();

private:
    SelfUpdatePhase phase_ = SelfUpdatePhase::preparing();
};

// What the progress panel shows for a phase.
namespace SelfUpdatePanel {
enum class Bar { determinate, indeterminate, none };
enum class Button { cancel, restart, none };

QString title();
QString statusText(const SelfUpdatePhase& phase);
// The title of the phase's button; empty when the phase has none.
QString buttonTitle(const SelfUpdatePhase& phase);
Bar bar(const SelfUpdatePhase& phase);
Button button(const SelfUpdatePhase& phase);
} // namespace SelfUpdatePanel

} // namespace nembor
