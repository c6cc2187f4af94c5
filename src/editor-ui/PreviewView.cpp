#include "editor-ui/PreviewView.h"

#include "editor/EditorModel.h"
#include "editor/MediaPreviewPlayer.h"
#include "editor-ui/ToolbarRules.h"
#include "platform/gui/Theme.h"
#include "platform/media/Player.h"
#include "window-kit/SymbolIcon.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

namespace nembor {

namespace {

constexpr double cornerRadius = 8;
constexpr double shadowRadius = 10;
constexpr double shadowOffset = 3;
constexpr double shadowOpacity = 0.18;
// Scrubber steps per second of output.
constexpr int scrubberSteps = 100;

// Prints "first preview picture" on standard output after the first paint of a picture in any
// preview of the process, for the start-up benchmark (NEMBOR_REPORT_FIRST_PAINT set).
void reportFirstPicturePainted() {
    static bool reported = false;
    if (reported || !qEnvironmentVariableIsSet("NEMBOR_REPORT_FIRST_PAINT")) return;
    reported = true;
    // Reported once the paint has been handed to the window system.
    QTimer::singleShot(0, [] { QTextStream(stdout) << "first preview picture" << Qt::endl; });
}

} // namespace

QRectF previewPictureRect(QSizeF area, QSize output, double padding) {
    const QSizeF room(area.width() - 2 * padding, area.height() - 2 * padding);
    if (room.width() <= 0 || room.height() <= 0 || output.isEmpty()) return {};
    const QSizeF fitted = QSizeF(output).scaled(room, Qt::KeepAspectRatio);
    return {padding + (room.width() - fitted.width()) / 2, padding + (room.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

PreviewView::PreviewView(EditorPlayerFacet model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("preview"));
    setAccessibleName(tr("Preview", "The picture of the finished video"));
    // Tab reaches the view, which then shows its controls so that Tab goes on into them.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 120);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (auto* media = dynamic_cast<MediaPreviewPlayer*>(&model.player())) {
        media_ = media;
        player_ = &media->player();
        connect(player_, &Player::frameChanged, this, &PreviewView::receive);
        if (!player_->currentFrame().isNull()) latest_ = player_->currentFrame();
    }
    model_.onOutputShape(this, [this] { updateOutputSize(); });

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("previewControls"));
    controls_->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(8);
    play_ = new QToolButton(controls_);
    play_->setAutoRaise(true);
    play_->setFocusPolicy(Qt::TabFocus);
    connect(play_, &QToolButton::clicked, this, [this] { model_.togglePlayback(); });
    time_ = new QLabel(controls_);
    time_->setAccessibleName(tr("Time", "The playhead's time over the preview"));
    scrubber_ = new QSlider(Qt::Horizontal, controls_);
    scrubber_->setAccessibleName(tr("Position", "The preview's scrubber"));
    scrubber_->setFocusPolicy(Qt::TabFocus);
    connect(scrubber_, &QSlider::sliderPressed, this, [this] { scrubbing_ = true; });
    connect(scrubber_, &QSlider::sliderReleased, this, [this] {
        scrubbing_ = false;
        placeControls();
        // The drag ends here: its exact picture need not wait for the seeks to rest.
        if (player_) player_->settle();
    });
    connect(scrubber_, &QSlider::sliderMoved, this,
            [this](int value) { model_.seekOutput(double(value) / scrubberSteps); });
    connect(scrubber_, &QSlider::actionTriggered, this, [this](int action) {
        // Keys and clicks on the groove move the slider without a drag.
        if (action != QAbstractSlider::SliderMove)
            model_.seekOutput(double(scrubber_->sliderPosition()) / scrubberSteps);
    });
    fullScreenButton_ = new QToolButton(controls_);
    fullScreenButton_->setAutoRaise(true);
    fullScreenButton_->setFocusPolicy(Qt::TabFocus);
    fullScreenButton_->setAccessibleName(tr("Full Screen", "Shows the preview on the whole screen"));
    fullScreenButton_->setToolTip(fullScreenButton_->accessibleName());
    connect(fullScreenButton_, &QToolButton::clicked, this, &PreviewView::toggleFullScreen);
    row->addWidget(play_);
    row->addWidget(time_);
    row->addWidget(scrubber_, 1);
    row->addWidget(fullScreenButton_);

    model_.onPlayback(this, [this] { refreshControls(); });
    // A control reached with the keyboard shows the bar; leaving them hides it again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && controls_->isAncestorOf(old)) || (now && controls_->isAncestorOf(now))) placeControls();
    });
    updateOutputSize();
    refreshControls();
}

PreviewView::~PreviewView() {
    delete fullScreen_.data();
}

QRectF PreviewView::pictureRect() const {
    return previewPictureRect(size(), output_);
}

QSize PreviewView::targetSize() const {
    const QRectF rect = pictureRect();
    const double ratio = devicePixelRatioF();
    return QSize(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio)));
}

void PreviewView::askPictureSize() {
    // The full-screen copy, while open, decides the size for both.
    if (!media_ || fullScreen_) return;
    const QSize target = targetSize();
    if (!target.isEmpty()) media_->setPictureSize(target);
}

bool PreviewView::fitsOutput(QSize picture) const {
    // A frame made before a change of output shape would show stretched: it is held back until
    // the player renders one of the new shape.
    if (picture.isEmpty() || output_.isEmpty()) return false;
    const double a = double(picture.width()) / picture.height();
    const double b = double(output_.width()) / output_.height();
    return std::abs(a - b) <= 0.02 * b;
}

void PreviewView::updateOutputSize() {
    const QSize next = outputPixelSize(model_.previewStyle());
    if (next == output_) return;
    output_ = next;
    placeControls();
    askPictureSize();
    startScaling();
    update();
}

void PreviewView::receive(const QImage& frame) {
    latest_ = frame;
    ++latestSerial_;
    startScaling();
}

void PreviewView::startScaling() {
    if (latest_.isNull() || !fitsOutput(latest_.size())) return;
    const QSize target = targetSize();
    if (target.isEmpty()) return;
    if (latest_.size() == target) {
        // Already at the shown size: drawn as it is.
        scaled(latest_, target, latestSerial_);
        return;
    }
    if (scaling_) {
        waiting_ = true;
        return;
    }
    scaling_ = true;
    auto* watcher = new QFutureWatcher<QImage>(this);
    const std::uint64_t serial = latestSerial_;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, target, serial] {
        watcher->deleteLater();
        scaling_ = false;
        scaled(watcher->result(), target, serial);
        if (std::exchange(waiting_, false)) startScaling();
    });
    watcher->setFuture(QtConcurrent::run([frame = latest_, target] {
        return frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
}

void PreviewView::scaled(QImage picture, QSize target, std::uint64_t serial) {
    // A scaled picture that comes back after a newer one was drawn (one that arrived at the shown
    // size while it was scaling) is dropped: it would put the older picture back for good.
    if (serial < shownSerial_ || target != targetSize() || picture.isNull()) return;
    shownSerial_ = serial;
    shown_ = std::move(picture);
    if (const double ratio = devicePixelRatioF(); ratio != shown_.devicePixelRatio())
        shown_.setDevicePixelRatio(ratio);
    ++framesShown_;
    update(pictureRect().toAlignedRect());
    Q_EMIT frameShown();
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(ThemeRole::previewBackdrop, palette()));
    const QRectF picture = pictureRect();
    if (picture.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (shadowSize_ != size()) {
        // A soft shadow: rings of falling opacity around the picture, made once per size.
        shadow_ = QPixmap(size());
        shadow_.fill(Qt::transparent);
        QPainter shade(&shadow_);
        shade.setRenderHint(QPainter::Antialiasing);
        shade.setPen(Qt::NoPen);
        for (int ring = int(shadowRadius); ring >= 1; --ring) {
            const double fade = 1.0 - double(ring) / (shadowRadius + 1);
            shade.setBrush(QColor(0, 0, 0, int(255 * shadowOpacity * fade * fade / 3)));
            shade.drawRoundedRect(picture.translated(0, shadowOffset).adjusted(-ring, -ring, ring, ring),
                                  cornerRadius + ring, cornerRadius + ring);
        }
        shadowSize_ = size();
    }
    painter.drawPixmap(0, 0, shadow_);
    QPainterPath clip;
    clip.addRoundedRect(picture, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    if (shown_.isNull() || !fitsOutput(shown_.size())) {
        painter.fillRect(picture, Qt::black);
    } else if (shown_.size() == targetSize()) {
        painter.drawImage(picture.topLeft(), shown_);
        reportFirstPicturePainted();
    } else {
        // Between a resize and the next scaled picture.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture, shown_);
        reportFirstPicturePainted();
    }
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    shadowSize_ = {};
    placeControls();
    askPictureSize();
    startScaling();
}

void PreviewView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshControls();
        fullScreenButton_->setIcon(
            symbolIcon(QStringLiteral("arrow.up.left.and.arrow.down.right"), palette()));
        update();
    }
}

void PreviewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && (fullScreen_ || fullScreenOf_)) {
        toggleFullScreen();
        return;
    }
    // The full-screen copy plays and pauses with Space too (in the window the view does it).
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat()) model_.togglePlayback();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pointerInside_ = true;
    placeControls();
}

void PreviewView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    tabbedIn_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    placeControls();
}

void PreviewView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    tabbedIn_ = false;
    placeControls();
}

void PreviewView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerInside_ = false;
    placeControls();
}

bool PreviewView::showsControls() const {
    if (pictureRect().isEmpty()) return false;
    const QWidget* focused = QApplication::focusWidget();
    return pointerInside_ || scrubbing_ || (tabbedIn_ && hasFocus()) ||
           (focused && controls_->isAncestorOf(focused));
}

void PreviewView::placeControls() {
    const QRectF picture = pictureRect();
    controls_->setVisible(showsControls());
    if (picture.isEmpty()) return;
    const int height = controls_->sizeHint().height();
    const int width = int(std::min(picture.width() - 24, 560.0));
    controls_->setGeometry(int(picture.center().x() - width / 2.0), int(picture.bottom() - height - 12),
                           width, height);
    controls_->raise();
}

void PreviewView::refreshControls() {
    const bool playing = model_.isPlaying();
    play_->setIcon(
        symbolIcon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), palette()));
    play_->setAccessibleName(playing ? tr("Pause") : tr("Play"));
    play_->setToolTip(play_->accessibleName());
    time_->setText(playbackTimeText(model_.outputTime(), model_.outputDuration()));
    time_->setAccessibleDescription(time_->text()); // the name says what it is, this what it shows
    scrubber_->setRange(0, int(std::lround(model_.outputDuration() * scrubberSteps)));
    if (!scrubbing_) {
        const QSignalBlocker quiet(scrubber_);
        scrubber_->setValue(int(std::lround(model_.outputTime() * scrubberSteps)));
    }
    if (fullScreenButton_->icon().isNull())
        fullScreenButton_->setIcon(
            symbolIcon(QStringLiteral("arrow.up.left.and.arrow.down.right"), palette()));
    // A translucent plate under the controls, in the window's colour.
    QPalette plate = controls_->palette();
    QColor back = themeColor(ThemeRole::window, palette());
    back.setAlphaF(0.85f);
    plate.setColor(QPalette::Window, back);
    controls_->setPalette(plate);
    controls_->setAutoFillBackground(true);
}

void PreviewView::toggleFullScreen() {
    if (fullScreenOf_) {
        // This is the full-screen copy: the view in the window closes it.
        fullScreenOf_->toggleFullScreen();
        return;
    }
    if (fullScreen_) {
        fullScreen_->deleteLater();
        fullScreen_ = nullptr;
        askPictureSize();
        return;
    }
    // A second view of the same model and player, on the whole screen.
    auto* copy = new PreviewView(model_, nullptr);
    copy->setWindowFlag(Qt::Window);
    copy->setAttribute(Qt::WA_DeleteOnClose);
    copy->setWindowTitle(window()->windowTitle());
    copy->fullScreenOf_ = this;
    fullScreen_ = copy;
    copy->showFullScreen();
    copy->setFocus();
}

} // namespace nembor
