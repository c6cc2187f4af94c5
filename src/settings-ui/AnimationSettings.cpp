#include "settings-ui/AnimationSettings.h"

#include "model/EnumCases.h"
#include "model/Preferences.h"
#include "render/AnimationPreview.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

constexpr int frameMilliseconds = 16;

} // namespace

AnimationPreviewView::AnimationPreviewView(QWidget* parent) : QWidget(parent) {
    setFixedSize(frameSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(frameMilliseconds);
    connect(&ticker_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
}

QSize AnimationPreviewView::pixelSize(double displayScale) {
    return QSize(int(std::lround(800 * pixelScale(displayScale))),
                 int(std::lround(500 * pixelScale(displayScale))));
}

const QImage& AnimationPreviewView::backdrop() {
    static const QImage picture = [] {
        QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 800, 500);
        sky.setColorAt(0, QColor(0x3B, 0x5B, 0x8C));
        sky.setColorAt(1, QColor(0x8C, 0x5B, 0x7A));
        painter.fillRect(image.rect(), sky);
        painter.fillRect(QRectF(0, 0, 800, 22), QColor(20, 20, 24, 200));
        const auto window = [&painter](QRectF frame, QColor body) {
            QPainterPath path;
            path.addRoundedRect(frame, 8, 8);
            painter.fillPath(path, body);
            painter.fillRect(QRectF(frame.left(), frame.top() + 8, frame.width(), 18), body.darker(115));
            for (int line = 0; line < 6; ++line)
                painter.fillRect(QRectF(frame.left() + 20, frame.top() + 44 + line * 22,
                                        frame.width() * (0.7 - 0.07 * line), 8),
                                 body.darker(140));
        };
        window(QRectF(161, 61, 478, 373), QColor(0xF2, 0xF2, 0xF5));
        window(QRectF(40, 120, 220, 160), QColor(0xE4, 0xEC, 0xF7));
        return image;
    }();
    return picture;
}

void AnimationPreviewView::setStyle(CaptureAnimationStyle style, bool reduceMotion) {
    if (style == style_ && reduceMotion == reduceMotion_) return;
    style_ = style;
    reduceMotion_ = reduceMotion;
    restart();
}

void AnimationPreviewView::restart() {
    clock_.restart();
    update();
}

QImage AnimationPreviewView::frame(double time) const {
    const double scale = devicePixelRatioF();
    AnimationPreview preview{style_, reduceMotion_};
    return preview.image(backdrop(), time, pixelScale(scale)).value_or(QImage());
}

void AnimationPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillRect(rect(), RZColor::background.resolve(this));
    painter.setClipPath(clip);
    const QImage picture = frame(elapsed_ ? elapsed_() : double(clock_.elapsed()) / 1000.0);
    if (picture.isNull()) {
        QColor faint = RZColor::secondaryText.resolve(this);
        faint.setAlphaF(0.1);
        painter.fillRect(rect(), faint);
    } else {
        painter.drawImage(QRectF(rect()), picture);
    }
    painter.setClipping(false);
    painter.setPen(QPen(RZColor::separator.resolve(this), 1));
    painter.drawPath(clip);
}

void AnimationPreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ticker_.start();
}

void AnimationPreviewView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ticker_.stop();
}

AnimationSettings::AnimationSettings(Preferences& preferences, std::function<bool()> reduceMotion,
                                     QWidget* parent)
    : RZPage(parent), preferences_(preferences), reduceMotionSource_(std::move(reduceMotion)),
      reduceMotion_(reduceMotionSource_ && reduceMotionSource_()) {
    std::vector<std::pair<QString, QVariant>> items{
        {localized("Standard", "Capture animation: the app's usual behaviour"),
         int(CaptureAnimationStyle::standard)},
        {QString(), QVariant()}};
    for (CaptureAnimationStyle style : allCases<CaptureAnimationStyle>())
        if (style != CaptureAnimationStyle::standard) items.emplace_back(title(style), int(style));
    menu_ = menuPicker(localized("After a capture"), items, [this](const QVariant& value) {
        preferences_.setGuideCaptureAnimation(CaptureAnimationStyle(value.toInt()));
    });
    auto* choice = new RZGroup;
    choice->addRow(new RZRow(localized("After a capture"), std::nullopt, menu_));
    addWidget(choice);

    preview_ = new AnimationPreviewView;
    auto* play = pageButton(localized("Play"), [this] { preview_->restart(); });
    play->setSymbol(QStringLiteral("play.fill"));
    auto* footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->addWidget(RZText::secondary(localized("Shown when a guide step is taken."), 12.5));
    note_ = RZText::secondary(localized("Reduce Motion is on, so captures fade in instead."), 12.5);
    footerColumn->addWidget(note_);
    auto* previewGroup = new RZGroup(localized("Preview"), play, footer);
    previewGroup->addRow(new RZFreeRow(lineOf({nullptr, preview_, nullptr})));
    addWidget(previewGroup);

    connect(&preferences_, &Preferences::guideCaptureAnimationChanged, this, &AnimationSettings::refresh);
    refresh();
}

void AnimationSettings::refresh() {
    selectValue(menu_, int(preferences_.guideCaptureAnimation()));
    preview_->setStyle(preferences_.guideCaptureAnimation(), reduceMotion_);
    note_->setVisible(reduceMotion_);
}

void AnimationSettings::reloadReduceMotion() {
    const bool now = reduceMotionSource_ && reduceMotionSource_();
    if (now == reduceMotion_) return;
    reduceMotion_ = now;
    refresh();
}

bool AnimationSettings::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::Show)
        reloadReduceMotion();
    return RZPage::event(event);
}

} // namespace nembor
