#include "editor-ui/TimelineControls.h"

#include "editor/EditorModel.h"
#include "editor/StatusNote.h"
#include "editor-ui/StripLayout.h"
#include "model/CameraMoment.h"
#include "model/EnumCases.h"
#include "platform/gui/Theme.h"
#include "render/SpeedBadge.h"
#include "window-kit/SymbolIcon.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace nembor {

namespace EditorCommands {

void split(EditorModel& model) {
    if (model.canSplit()) model.splitAtPlayhead();
}

void deleteSelection(EditorModel& model) {
    const ToolbarState state = ToolbarState::of(model);
    switch (state.selection) {
    case ToolbarState::Selection::blurKeyframe:
        if (const auto& selection = model.selectedBlurKeyframe())
            model.removeBlurKeyframe(selection->region, selection->time);
        break;
    case ToolbarState::Selection::zoom:
        if (const auto zoom = model.selectedZoom()) model.deleteZoom(zoom->id);
        break;
    case ToolbarState::Selection::segment:
        if (state.leaveOutEnabled) model.toggleSelectedSegmentRemoved();
        break;
    }
}

void addText(EditorModel& model) {
    model.addText();
}

} // namespace EditorCommands

namespace {

constexpr double speeds[] = {1, 1.5, 2, 3, 4, 8, 16};

QToolButton* commandButton(QWidget* parent, const QString& title, const QString& help) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setAccessibleName(title);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TimelineControls::TimelineControls(EditorModel& model, StatusNote& note, QWidget* parent)
    : QWidget(parent), model_(model), statusNote_(note) {
    setObjectName(QStringLiteral("timelineControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    play_ = new QToolButton(this);
    play_->setAutoRaise(true);
    play_->setFocusPolicy(Qt::TabFocus);
    connect(play_, &QToolButton::clicked, this, [this] { model_.togglePlayback(); });
    row->addWidget(play_);

    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("timelineTime"));
    time_->setAccessibleName(tr("Playhead time", "The time text over the timeline"));
    row->addWidget(time_);
    row->addStretch(1);

    split_ = commandButton(this, tr("Split"), tr("Split the video at the playhead (Ctrl+B)"));
    connect(split_, &QToolButton::clicked, this, [this] { EditorCommands::split(model_); });
    row->addWidget(split_);

    removeKeyframe_ = commandButton(this, tr("Remove Keyframe"), QString());
    connect(removeKeyframe_, &QToolButton::clicked, this,
            [this] { EditorCommands::deleteSelection(model_); });
    row->addWidget(removeKeyframe_);
    deleteZoom_ = commandButton(this, tr("Delete Zoom"), tr("Remove the selected zoom (Ctrl+Backspace)"));
    connect(deleteZoom_, &QToolButton::clicked, this, [this] { EditorCommands::deleteSelection(model_); });
    row->addWidget(deleteZoom_);
    leaveOut_ = commandButton(
        this, tr("Delete"), tr("Leave the selected part out of the video, or put it back (Ctrl+Backspace)"));
    leaveOut_->setObjectName(QStringLiteral("leaveOut"));
    connect(leaveOut_, &QToolButton::clicked, this, [this] { EditorCommands::deleteSelection(model_); });
    row->addWidget(leaveOut_);

    speed_ =
        commandButton(this, tr("Speed"),
                      tr("Play the selected part faster, or speed up the waiting. Split first to speed up "
                         "only a part."));
    speed_->setObjectName(QStringLiteral("speedMenu"));
    speed_->setPopupMode(QToolButton::InstantPopup);
    speedMenu_ = new QMenu(speed_);
    speed_->setMenu(speedMenu_);
    connect(speedMenu_, &QMenu::aboutToShow, this, &TimelineControls::buildSpeedMenu);
    row->addWidget(speed_);

    add_ = commandButton(this, tr("Add"),
                         tr("Add a zoom, a text, a callout, a chapter or a guide step at the playhead"));
    add_->setObjectName(QStringLiteral("addMenu"));
    add_->setPopupMode(QToolButton::InstantPopup);
    addMenu_ = new QMenu(add_);
    add_->setMenu(addMenu_);
    connect(addMenu_, &QMenu::aboutToShow, this, &TimelineControls::buildAddMenu);
    row->addWidget(add_);

    // Menus are made when they open; build them once now so that their items exist for keyboard
    // users and tests before the first opening.
    buildSpeedMenu();
    buildAddMenu();

    note_ = new QLabel(parent ? parent : this);
    note_->setObjectName(QStringLiteral("statusNote"));
    note_->setTextFormat(Qt::PlainText); // a note may quote a file's name or an error
    note_->setAlignment(Qt::AlignCenter);
    note_->setContentsMargins(10, 4, 10, 4);
    note_->hide();

    for (auto signal : {&EditorModel::styleChanged, &EditorModel::currentTimeChanged,
                        &EditorModel::selectedSegmentStartChanged, &EditorModel::selectedZoomIDChanged,
                        &EditorModel::selectedBlurKeyframeChanged, &EditorModel::isListeningChanged,
                        &EditorModel::isPlayingChanged, &EditorModel::previewShapeChanged})
        connect(&model, signal, this, &TimelineControls::refresh);
    connect(&model, &EditorModel::outputTimeChanged, this, &TimelineControls::refreshTime);
    connect(&model, &EditorModel::outputDurationChanged, this, &TimelineControls::refreshTime);
    connect(&note, &StatusNote::changed, this, &TimelineControls::refreshNote);
    refresh();
    refreshNote();
}

void TimelineControls::refresh() {
    const ToolbarState state = ToolbarState::of(model_);
    const QPalette& pal = palette();
    const bool playing = model_.isPlaying();
    play_->setIcon(symbolIcon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), pal));
    play_->setAccessibleName(playing ? tr("Pause") : tr("Play"));
    play_->setToolTip(play_->accessibleName());
    split_->setIcon(symbolIcon(QStringLiteral("scissors"), pal));
    split_->setEnabled(state.canSplit);
    removeKeyframe_->setIcon(symbolIcon(QStringLiteral("trash"), pal));
    deleteZoom_->setIcon(symbolIcon(QStringLiteral("trash"), pal));
    removeKeyframe_->setVisible(state.selection == ToolbarState::Selection::blurKeyframe);
    deleteZoom_->setVisible(state.selection == ToolbarState::Selection::zoom);
    const bool segmentForm = state.selection == ToolbarState::Selection::segment;
    leaveOut_->setVisible(segmentForm);
    speed_->setVisible(segmentForm);
    leaveOut_->setText(state.leaveOutTitle());
    leaveOut_->setAccessibleName(state.leaveOutTitle());
    leaveOut_->setIcon(symbolIcon(state.leaveOutSymbol(), pal));
    leaveOut_->setEnabled(state.leaveOutEnabled);
    speed_->setText(state.speedTitle());
    speed_->setAccessibleName(tr("Speed"));
    speed_->setIcon(symbolIcon(state.speedSymbol(), pal));
    add_->setIcon(symbolIcon(QStringLiteral("plus"), pal));
    QPalette secondary = time_->palette();
    secondary.setColor(QPalette::WindowText, themeColor(ThemeRole::secondaryText, pal));
    time_->setPalette(secondary);
    refreshTime();
}

void TimelineControls::refreshTime() {
    time_->setText(playbackTimeText(model_.outputTime(), model_.outputDuration()));
    time_->setAccessibleDescription(time_->text()); // the name says what it is, this what it shows
}

void TimelineControls::refreshNote() {
    const auto& note = statusNote_.text();
    note_->setVisible(note.has_value());
    if (!note) return;
    note_->setText(*note);
    QFont small = font();
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    note_->setFont(small);
    const QPalette& pal = palette();
    note_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; }")
                             .arg(themeColor(ThemeRole::surface, pal).name(QColor::HexArgb),
                                  themeColor(ThemeRole::primaryText, pal).name()));
    placeNote();
}

void TimelineControls::placeNote() {
    if (!note_->isVisible()) return;
    note_->adjustSize();
    QWidget* over = note_->parentWidget();
    const QPoint rowTop = mapTo(over, QPoint(width() / 2, 0));
    note_->move(rowTop.x() - note_->width() / 2, rowTop.y() - 30);
    note_->raise();
}

void TimelineControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refresh();
        refreshNote();
    }
}

void TimelineControls::buildSpeedMenu() {
    const ToolbarState state = ToolbarState::of(model_);
    speedMenu_->clear();
    speedMenu_->addSection(tr("Speed"));
    auto* group = new QActionGroup(speedMenu_);
    for (double speed : speeds) {
        QAction* item = speedMenu_->addAction(speed == 1 ? tr("Normal Speed") : SpeedBadge::text(speed));
        item->setCheckable(true);
        item->setChecked(std::abs(state.speed - speed) < 1e-9);
        item->setEnabled(state.speedPicker);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, speed] { model_.setSelectedSegmentSpeed(speed); });
    }
    speedMenu_->addSeparator();
    QAction* waits = speedMenu_->addAction(tr("Speed Up Waiting"));
    waits->setEnabled(!state.isListening);
    connect(waits, &QAction::triggered, this, [this] { model_.speedUpWaiting(); });
    QAction* pauses = speedMenu_->addAction(tr("Tighten Pauses"));
    pauses->setEnabled(!state.isListening);
    connect(pauses, &QAction::triggered, this, [this] { model_.tightenPauses(); });
    QAction* cleanup = speedMenu_->addAction(tr("Remove Pauses and Filler Words…"));
    connect(cleanup, &QAction::triggered, this, [this] { model_.openCleanup(); });
    QAction* normal = speedMenu_->addAction(tr("Everything at Normal Speed"));
    normal->setEnabled(state.resetSpeeds);
    connect(normal, &QAction::triggered, this, [this] { model_.resetSpeeds(); });
}

void TimelineControls::buildAddMenu() {
    const ToolbarState state = ToolbarState::of(model_);
    const QPalette& pal = palette();
    addMenu_->clear();
    QAction* zoom = addMenu_->addAction(symbolIcon(QStringLiteral("plus.magnifyingglass"), pal), tr("Zoom"));
    connect(zoom, &QAction::triggered, this, [this] { model_.addZoomAtPlayhead(); });
    QAction* text = addMenu_->addAction(symbolIcon(QStringLiteral("textformat"), pal), tr("Text"));
    text->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The window's action carries the shortcut; this one only shows it.
    text->setShortcutContext(Qt::WidgetShortcut);
    connect(text, &QAction::triggered, this, [this] { EditorCommands::addText(model_); });
    QMenu* callouts = addMenu_->addMenu(symbolIcon(QStringLiteral("rectangle.dashed"), pal), tr("Callout"));
    for (Callout::Kind kind : allCases<Callout::Kind>()) {
        QAction* item = callouts->addAction(symbolIcon(calloutSymbolName(kind), pal), label(kind));
        connect(item, &QAction::triggered, this, [this, kind] { model_.addCallout(kind); });
    }
    QAction* chapter = addMenu_->addAction(symbolIcon(QStringLiteral("bookmark"), pal), tr("Chapter"));
    connect(chapter, &QAction::triggered, this, [this] { model_.addChapter(); });
    if (state.addKeyframe) {
        QAction* keyframe =
            addMenu_->addAction(symbolIcon(QStringLiteral("diamond"), pal), tr("Add Keyframe"));
        connect(keyframe, &QAction::triggered, this,
                [this] { model_.addFrameKeyframe(model_.currentTime()); });
    }
    if (state.addCameraMoment) {
        QMenu* moments =
            addMenu_->addMenu(symbolIcon(QStringLiteral("person.crop.rectangle"), pal), tr("Camera Moment"));
        for (CameraMoment::Layout layout : allCases<CameraMoment::Layout>()) {
            QAction* item =
                moments->addAction(symbolIcon(cameraLayoutSymbolName(layout), pal), title(layout));
            connect(item, &QAction::triggered, this, [this, layout] { model_.addCameraMoment(layout); });
        }
    }
    addMenu_->addSeparator();
    QAction* step =
        addMenu_->addAction(symbolIcon(QStringLiteral("plus.viewfinder"), pal), tr("Step for the Guide"));
    connect(step, &QAction::triggered, this, [this] { model_.addStepAtPlayhead(); });
}

} // namespace nembor
