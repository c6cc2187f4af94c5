#include "recording-ui/SessionControlView.h"

#include "recording/AddStepHotKey.h"

#include "model/Guide.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/RZStyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {

constexpr RZDynamicColor recordRed{0xFF3B30, 0xFF453A};
constexpr int symbolPoints = 16;
constexpr int noteWidth = 360; // the widest the note under the controls gets

QString translated(const char* text) {
    return QCoreApplication::translate("SessionControlView", text);
}

QToolButton* makeButton(const QString& objectName, const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // The bar never takes the keyboard: the captured application keeps it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(symbolPoints, symbolPoints));
    return button;
}

void setSymbol(QToolButton* button, const QString& symbol, const QColor& colour) {
    button->setIcon(QIcon(symbolPixmap(symbol, symbolPoints, colour, button->devicePixelRatioF())));
}

// Runs an operation of the controls after the click has been handled: stopping drops this bar, which
// must not happen inside its own button's signal.
void later(SessionControls* controls, void (SessionControls::*operation)()) {
    QPointer<SessionControls> target(controls);
    QTimer::singleShot(0, controls, [target, operation] {
        if (target) (target.data()->*operation)();
    });
}

} // namespace

SessionControlView::SessionControlView(SessionControls& controls, QWidget* parent)
    : QWidget(parent), controls_(&controls) {
    buildLayout();
    connect(&controls, &SessionControls::stateChanged, this, &SessionControlView::refresh);
    clock_ = new QTimer(this);
    clock_->setInterval(500);
    connect(clock_, &QTimer::timeout, this, &SessionControlView::refreshClock);
    clock_->start();
    refresh();
}

SessionControlView::~SessionControlView() = default;

QString SessionControlView::elapsedText(double seconds) {
    if (!(seconds > 0)) seconds = 0; // NaN reads as nothing recorded
    const auto whole = static_cast<long long>(std::floor(std::min(seconds, 9.0e15)));
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

SessionBarContent SessionControlView::content(RecordingPhase phase, std::optional<CaptureMode> sessionMode,
                                              CaptureMode mode, int stepCount, bool hotKeyAvailable) {
    const CaptureMode shownMode = sessionMode.value_or(mode);
    const bool paused = phase.isPaused();
    const bool recording = phase.kind == RecordingPhase::Kind::recording;
    SessionBarContent c;
    c.statusSymbol = paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("record.circle.fill");
    c.statusInRed = !paused;
    if (paused)
        //: Status word of the control bar while the session is paused
        c.statusWord = translated("Paused");
    else if (shownMode == CaptureMode::guide)
        //: Status word of the control bar while a guide is captured
        c.statusWord = translated("Capturing");
    else
        //: Status word of the control bar while a video is recorded
        c.statusWord = translated("Recording");
    c.showsSteps = shownMode != CaptureMode::video;
    if (c.showsSteps) c.stepText = Guide::stepCountText(stepCount);
    c.addStepEnabled = c.showsSteps && recording;
    if (hotKeyAvailable)
        //: Help of the Add Step button; %1 is the global shortcut, such as Ctrl+Alt+Super+S
        c.addStepHelp =
            translated("Add a step with the screen as it is now (%1)").arg(AddStepHotKey::shortcutText());
    else
        //: Help of the Add Step button when the global shortcut could not be registered
        c.addStepHelp = translated("Add a step with the screen as it is now");
    c.showsResume = paused;
    c.pauseOrResumeEnabled = paused || recording;
    c.stopEnabled = paused || recording;
    if (paused) c.explanation = message(phase.reason);
    return c;
}

SessionBarContent SessionControlView::content(const SessionControls& controls) {
    SessionBarContent c = content(controls.phase(), controls.sessionMode(), controls.mode(),
                                  controls.stepCount(), controls.hotKeyAvailable());
    // A pause's reason goes first; the session's own note shows otherwise.
    if (!c.explanation && controls.phase().isActive()) c.explanation = controls.sessionNotice();
    return c;
}

QString SessionControlView::shownElapsedText() const {
    return elapsed_->text();
}

void SessionControlView::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    controlRow_ = row;

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("statusGroup"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    statusSymbol_ = new QLabel(status);
    statusSymbol_->setObjectName(QStringLiteral("statusSymbol"));
    statusWord_ = new QLabel(status);
    statusWord_->setObjectName(QStringLiteral("statusWord"));
    statusWord_->setFont(rzSystemFont(13, QFont::Medium));
    elapsed_ = new QLabel(status);
    elapsed_->setObjectName(QStringLiteral("elapsed"));
    steps_ = new QLabel(status);
    steps_->setObjectName(QStringLiteral("stepCount"));
    for (QLabel* label : {elapsed_, steps_})
        label->setFont(rzSystemFont(13));
    for (QWidget* w : std::initializer_list<QWidget*>{statusSymbol_, statusWord_, elapsed_, steps_})
        statusRow->addWidget(w, 0, Qt::AlignVCenter);
    row->addWidget(status, 0, Qt::AlignVCenter);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(20);
    row->addWidget(divider, 0, Qt::AlignVCenter);

    //: Button of the control bar that takes a guide step now
    addStep_ = makeButton(QStringLiteral("addStep"), translated("Add Step"), this);
    //: Button of the control bar that pauses the recording
    pause_ = makeButton(QStringLiteral("pause"), translated("Pause"), this);
    //: Button of the control bar that resumes a paused recording
    resume_ = makeButton(QStringLiteral("resume"), translated("Resume"), this);
    //: Button of the control bar that stops the recording
    stop_ = makeButton(QStringLiteral("stop"), translated("Stop"), this);
    for (QToolButton* b : {addStep_, pause_, resume_, stop_})
        row->addWidget(b, 0, Qt::AlignVCenter);

    connect(addStep_, &QToolButton::clicked, this, [this] {
        if (controls_) controls_->addStep();
    });
    connect(pause_, &QToolButton::clicked, this, [this] {
        if (controls_) controls_->pauseByUser();
    });
    connect(resume_, &QToolButton::clicked, this, [this] {
        if (controls_) later(controls_, &SessionControls::resume);
    });
    connect(stop_, &QToolButton::clicked, this, [this] {
        if (controls_) later(controls_, &SessionControls::stopByUser);
    });

    // The note wraps within the bar, at most 360 px wide from the leading edge. It lies in a row of
    // its own that spans the bar, so that the layout works out its height at the width it gets (an
    // aligned item would take its preferred width instead, narrower than the one its height was
    // worked out for, and cut its last lines).
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(0);
    explanation_ = new QLabel(this);
    explanation_->setObjectName(QStringLiteral("explanation"));
    explanation_->setWordWrap(true);
    // A note may quote a path (where a step's picture could not be saved): shown as it is.
    explanation_->setTextFormat(Qt::PlainText);
    explanation_->setMaximumWidth(noteWidth);
    explanation_->setFont(rzSystemFont(11));
    explanation_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    noteRow->addWidget(explanation_, 1);
    noteRow->addStretch(0);
    column->addLayout(noteRow);

    //: Accessibility label of the floating session control bar
    setAccessibleName(translated("Recording Controls"));
    status->setAccessibleName(QString());
    applyColours();
}

QSize SessionControlView::sizeHintWithoutNote() const {
    const QMargins margins = layout()->contentsMargins() + contentsMargins();
    return controlRow_->sizeHint().grownBy(margins);
}

void SessionControlView::applyColours() {
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, RZColor::secondaryText.resolve(this));
    for (QWidget* w : std::initializer_list<QWidget*>{elapsed_, steps_, explanation_,
                                                      findChild<QFrame*>(QStringLiteral("divider"))})
        w->setPalette(secondary);
    const QColor text = RZColor::text.resolve(this);
    setSymbol(addStep_, QStringLiteral("plus.viewfinder"), text);
    setSymbol(pause_, QStringLiteral("pause.fill"), text);
    setSymbol(resume_, QStringLiteral("record.circle"), text);
    setSymbol(stop_, QStringLiteral("stop.fill"), text);
    statusSymbol_->setPixmap({}); // redrawn by the next refresh
}

void SessionControlView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && statusSymbol_) {
        applyColours();
        refresh();
    }
}

void SessionControlView::refresh() {
    if (!controls_) return;
    const SessionBarContent c = content(*controls_);
    const bool symbolChanged = c.statusSymbol != shown_.statusSymbol || c.statusInRed != shown_.statusInRed ||
                               statusSymbol_->pixmap().isNull();
    shown_ = c;
    if (symbolChanged) {
        const QColor colour = c.statusInRed ? recordRed.resolve(this) : RZColor::secondaryText.resolve(this);
        statusSymbol_->setPixmap(symbolPixmap(c.statusSymbol, symbolPoints, colour, devicePixelRatioF()));
    }
    statusWord_->setText(c.statusWord);
    steps_->setVisible(c.showsSteps);
    steps_->setText(c.stepText);
    addStep_->setVisible(c.showsSteps);
    addStep_->setEnabled(c.addStepEnabled);
    addStep_->setToolTip(c.addStepHelp);
    pause_->setVisible(!c.showsResume);
    pause_->setEnabled(c.pauseOrResumeEnabled);
    resume_->setVisible(c.showsResume);
    resume_->setEnabled(c.pauseOrResumeEnabled);
    stop_->setEnabled(c.stopEnabled);
    explanation_->setVisible(c.explanation.has_value());
    explanation_->setText(c.explanation.value_or(QString()));
    refreshClock();
}

void SessionControlView::refreshClock() {
    if (!controls_) return;
    const QString elapsed = elapsedText(controls_->elapsed());
    elapsed_->setText(elapsed);
    // The status's spoken name counts with the clock.
    const QString name =
        QStringList{shown_.statusWord, elapsed, shown_.stepText}.join(QLatin1Char(' ')).trimmed();
    QWidget* status = statusWord_->parentWidget();
    if (status->accessibleName() != name) status->setAccessibleName(name);
}

} // namespace nembor
