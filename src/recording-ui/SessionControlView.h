#pragma once

// The content of the session control bar: the status group (symbol, word, elapsed time, step
// count), a divider, Add Step, Pause or Resume, and Stop, with the explanation of a pause that the
// person did not make underneath. It holds no session state: it reads the controls on every
// stateChanged() and refreshes its clock every 0.5 s.
//
// Threads: main thread only.

#include "recording/SessionControls.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;
class QTimer;
class QToolButton;

namespace nembor {

// What the bar shows for one state of the session.
struct SessionBarContent {
    QString statusSymbol;    // "record.circle.fill" or "pause.circle.fill"
    bool statusInRed = true; // else the secondary colour
    QString statusWord;      // "Capturing", "Recording" or "Paused"
    bool showsSteps = false; // the step count and Add Step, in the modes that make a guide
    QString stepText;
    bool addStepEnabled = false;
    QString addStepHelp;
    bool showsResume = false; // Resume in place of Pause
    bool pauseOrResumeEnabled = false;
    bool stopEnabled = false;
    std::optional<QString> explanation; // under the control row while paused for a reason

    friend bool operator==(const SessionBarContent&, const SessionBarContent&) = default;
};

class SessionControlView : public QWidget {
    Q_OBJECT

public:
    explicit SessionControlView(SessionControls& controls, QWidget* parent = nullptr);
    ~SessionControlView() override;

    // "m:ss" of the whole seconds (fraction dropped; 0 or less gives 0:00); minutes are unbounded.
    static QString elapsedText(double seconds);

    // The bar's content for a state. The session's mode is sessionMode, or mode without a session.
    static SessionBarContent content(RecordingPhase phase, std::optional<CaptureMode> sessionMode,
                                     CaptureMode mode, int stepCount, bool hotKeyAvailable);
    static SessionBarContent content(const SessionControls& controls);

    // What is shown now.
    const SessionBarContent& shownContent() const { return shown_; }
    bool showsNote() const { return shown_.explanation.has_value(); }
    // The size the view asks for without its note: the control row alone.
    QSize sizeHintWithoutNote() const;
    QString shownElapsedText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Colours and symbols follow the appearance (light or dark) the bar is drawn in.
    void applyColours();
    void refresh();
    void refreshClock();
    void buildLayout();

    QPointer<SessionControls> controls_;
    SessionBarContent shown_;
    QLabel* statusSymbol_ = nullptr;
    QLabel* statusWord_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* steps_ = nullptr;
    QToolButton* addStep_ = nullptr;
    QToolButton* pause_ = nullptr;
    QToolButton* resume_ = nullptr;
    QToolButton* stop_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLayout* controlRow_ = nullptr;
    QTimer* clock_ = nullptr;
};

} // namespace nembor
