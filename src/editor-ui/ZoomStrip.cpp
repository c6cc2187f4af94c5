#include "editor-ui/ZoomStrip.h"

#include "editor/EditorModel.h"
#include "editor-ui/StripAccessible.h"
#include "guide-editor/GuideEditorModel.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "render/SpeedBadge.h"
#include "window-kit/TimeScale.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr double rowHeight = LaneLayout::segmentsHeight;
constexpr double chipHeight = 18;
constexpr double chipInset = 13;
constexpr double handleWidth = 10;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QFont smallFont(const QFont& base, double size, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(int(size));
    font.setWeight(weight);
    return font;
}

} // namespace

ZoomStrip::ZoomStrip(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), scale_(new TimeScale(this)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&stripAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("timeline"));
    setAccessibleName(tr("Timeline", "The strip of the recording under the preview"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scale_->setDuration(model.file().project.duration);
    connect(scale_, &TimeScale::changed, this, &ZoomStrip::invalidate);
    connect(&model, &EditorModel::styleChanged, this, &ZoomStrip::relayout);
    connect(&model, &EditorModel::selectedSegmentStartChanged, this, &ZoomStrip::invalidate);
    connect(&model, &EditorModel::selectedZoomIDChanged, this, &ZoomStrip::invalidate);
    connect(&model, &EditorModel::selectedTextIDChanged, this, &ZoomStrip::invalidate);
    connect(&model, &EditorModel::focusedMomentIDChanged, this, &ZoomStrip::invalidate);
    connect(&model, &EditorModel::segmentsChanged, this, &ZoomStrip::invalidate);
    connect(&model, &EditorModel::previewShapeChanged, this, &ZoomStrip::relayout);
    connect(&model, &EditorModel::guideModelChanged, this, [this] {
        if (GuideEditorModel* guide = model_.guideModel())
            connect(guide, &GuideEditorModel::guideChanged, this, &ZoomStrip::relayout, Qt::UniqueConnection);
        relayout();
    });
    if (GuideEditorModel* guide = model.guideModel())
        connect(guide, &GuideEditorModel::guideChanged, this, &ZoomStrip::relayout);
    connect(&model, &EditorModel::currentTimeChanged, this, &ZoomStrip::movePlayhead);
    shownPlayhead_ = model.currentTime();
    relayout();
}

QSize ZoomStrip::sizeHint() const {
    return {600, int(std::ceil(layout_.height))};
}

void ZoomStrip::relayout() {
    const LaneLayout next = laneLayout(LaneInputs::of(model_));
    if (!(next == layout_)) {
        layout_ = next;
        setFixedHeight(int(std::ceil(layout_.height)));
    }
    invalidate();
}

void ZoomStrip::invalidate() {
    StripItemInputs inputs = StripItemInputs::of(model_);
    const QFontMetricsF metrics(smallFont(font(), 10, QFont::Medium));
    inputs.textWidth = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    items_ = stripItems(inputs, layout_, *scale_);
    cacheValid_ = false;
    update();
}

QRect ZoomStrip::playheadBand(double time) const {
    const double x = scale_->x(time);
    return QRect(int(std::floor(x)) - 2, 0, 5, height());
}

void ZoomStrip::movePlayhead() {
    const double next = model_.currentTime();
    if (next == shownPlayhead_) return;
    update(playheadBand(shownPlayhead_));
    shownPlayhead_ = next;
    update(playheadBand(shownPlayhead_));
}

QRectF ZoomStrip::chipBox(bool outro) const {
    const TitleCard& card = outro ? model_.style().outro : model_.style().intro;
    if (!card.isOn) return {};
    const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
    const QString title = outro ? tr("Outro") : tr("Intro");
    const double width =
        QFontMetricsF(smallFont(font(), 10, QFont::DemiBold)).horizontalAdvance(title) + 12 + 14;
    const double left = outro ? scale_->x(trim.end) - chipInset - width : scale_->x(trim.start) + chipInset;
    return {left, (rowHeight - chipHeight) / 2, width, chipHeight};
}

void ZoomStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    if (!cacheValid_ || cache_.size() != size() * ratio) {
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        QPainter layers(&cache_);
        paintLayers(layers, rect());
        cacheValid_ = true;
        ++cacheBuilds_;
    }
    const QRect exposed = event->rect();
    painter.drawPixmap(exposed, cache_,
                       QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
    // The playhead, over everything.
    const double x = scale_->x(shownPlayhead_);
    painter.fillRect(QRectF(x - 1, 0, 2, height()), themeColor(ThemeRole::playhead, palette()));
}

void ZoomStrip::paintLayers(QPainter& painter, const QRect& exposed) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(exposed, themeColor(ThemeRole::timelineBackground, palette()));
    const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
    if (exposed.top() < rowHeight) paintSegments(painter, trim);
    paintLanes(painter, exposed);
    if (exposed.top() < rowHeight) {
        paintHandles(painter, trim);
        paintChips(painter);
    }
}

void ZoomStrip::paintSegments(QPainter& painter, const TrimShown& trim) {
    const QPalette& pal = palette();
    const double width = scale_->width();
    QPainterPath row;
    row.addRoundedRect(QRectF(0, 0, width, rowHeight), 6, 6);
    painter.fillPath(row, themeColor(ThemeRole::lane, pal));
    const QColor accent = themeColor(ThemeRole::appAccent, pal);
    const auto& style = model_.style();
    const auto segments = style.edits.segments(scale_->duration());
    for (const EditList::Segment& segment : segments) {
        const double left = scale_->x(segment.start);
        const QRectF box(left, 0, std::max(2.0, scale_->x(segment.end) - left), rowHeight);
        if (segment.isRemoved) {
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(box, 4, 4);
            painter.setClipPath(clip);
            painter.fillRect(box, QColor(0, 0, 0, 140));
            painter.setPen(QPen(QColor(255, 255, 255, 64), 1.5));
            for (double e = -rowHeight; e < box.width(); e += 8)
                painter.drawLine(QPointF(box.left() + e, rowHeight), QPointF(box.left() + e + rowHeight, 0));
            const QPixmap scissors = symbolPixmap(QStringLiteral("scissors"), 12, QColor(255, 255, 255, 217));
            if (!scissors.isNull()) painter.drawPixmap(box.center() - QPointF(6, 6), scissors);
            painter.restore();
        } else if (segment.speed != 1) {
            QPainterPath fast;
            fast.addRoundedRect(box, 4, 4);
            painter.fillPath(fast, withAlpha(accent, 0.22));
            if (box.width() > 34) {
                painter.setPen(withAlpha(pal.color(QPalette::WindowText), 0.8));
                painter.setFont(smallFont(font(), 10, QFont::DemiBold));
                const QString text = SpeedBadge::text(segment.speed);
                const QPixmap forward = symbolPixmap(QStringLiteral("forward.fill"), 10,
                                                     withAlpha(pal.color(QPalette::WindowText), 0.8));
                const double textWidth = painter.fontMetrics().horizontalAdvance(text);
                const double left0 = box.center().x() - (textWidth + 13) / 2;
                if (!forward.isNull()) painter.drawPixmap(QPointF(left0, box.center().y() - 5), forward);
                painter.drawText(QRectF(left0 + 13, 0, textWidth + 2, rowHeight), Qt::AlignVCenter, text);
            }
        }
    }
    // Trim shades.
    painter.fillRect(QRectF(0, 0, std::max(0.0, scale_->x(trim.start)), rowHeight), QColor(0, 0, 0, 128));
    const double endX = scale_->x(trim.end);
    painter.fillRect(QRectF(endX, 0, std::max(0.0, width - endX), rowHeight), QColor(0, 0, 0, 128));
    // Split marks strictly inside the shown trim.
    for (double split : style.edits.splits)
        if (split > trim.start && split < trim.end)
            painter.fillRect(QRectF(scale_->x(split) - 1, 0, 2, rowHeight), Qt::white);
    // The selected part.
    if (model_.selectedSegmentStart()) {
        if (const auto segment = model_.selectedSegment()) {
            const double left = scale_->x(segment->start);
            const QRectF box(left, 0, std::max(4.0, scale_->x(segment->end) - left), rowHeight);
            painter.setPen(QPen(accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
        }
    }
}

void ZoomStrip::paintLanes(QPainter& painter, const QRect& exposed) {
    const QPalette& pal = palette();
    const double width = scale_->width();
    // Hidden areas: one bar per area.
    if (layout_.hiddenAreas) {
        for (const BlurRegion& area : model_.style().blurs) {
            const double left = scale_->x(area.start);
            const QRectF box(left, *layout_.hiddenAreas, std::max(4.0, scale_->x(area.end) - left), 12);
            QPainterPath bar;
            bar.addRoundedRect(box, 3, 3);
            painter.fillPath(bar, withAlpha(themeColor(ThemeRole::ruler, pal), 0.55));
        }
    }
    // The zoom lane's ground.
    QPainterPath lane;
    lane.addRoundedRect(QRectF(0, layout_.zooms, width, 20), 5, 5);
    painter.fillPath(lane, themeColor(ThemeRole::lane, pal));
    // Click marks of the pointer log, on the zoom lane.
    painter.setPen(Qt::NoPen);
    const QColor clickColour = withAlpha(themeColor(ThemeRole::ruler, pal), 0.7);
    for (const Click& click : model_.log().clicks) {
        const double x = scale_->x(click.time);
        if (x < exposed.left() - 2 || x > exposed.right() + 2) continue;
        painter.fillRect(QRectF(x - 0.5, layout_.zooms + 15, 1, 4), clickColour);
    }
    for (const StripItem& item : items_)
        if (item.box.intersects(exposed)) paintItem(painter, item);
}

void ZoomStrip::paintItem(QPainter& painter, const StripItem& item) {
    const QPalette& pal = palette();
    const QColor accent = themeColor(ThemeRole::appAccent, pal);
    const QColor text = pal.color(QPalette::WindowText);
    const QColor tertiary = themeColor(ThemeRole::lane, pal).darker(themeIsDark(pal) ? 70 : 112);
    QPainterPath shape;
    QColor fill;
    QColor ink = text;
    double radius = 4;
    double fontSize = 10;
    QFont::Weight weight = QFont::Medium;
    switch (item.kind) {
    case StripItem::Kind::zoom:
        fill = item.active ? accent : withAlpha(accent, 0.45);
        break;
    case StripItem::Kind::cameraMoment:
    case StripItem::Kind::text:
        fill = item.active ? accent : tertiary;
        ink = item.active ? QColor(Qt::white) : text;
        break;
    case StripItem::Kind::callout:
        fill = withAlpha(accent, 0.35);
        weight = QFont::DemiBold;
        break;
    case StripItem::Kind::caption:
        fill = withAlpha(themeColor(ThemeRole::secondaryText, pal), item.active ? 0.45 : 0.2);
        ink = withAlpha(text, 0.8);
        radius = 3;
        fontSize = 9;
        break;
    case StripItem::Kind::chapter: {
        const QColor secondary = themeColor(ThemeRole::secondaryText, pal);
        const QPixmap mark = symbolPixmap(item.symbol, 10, secondary);
        if (!mark.isNull()) painter.drawPixmap(QPointF(item.box.left(), item.box.top() + 3), mark);
        painter.setPen(secondary);
        painter.setFont(smallFont(font(), 10, QFont::Medium));
        painter.drawText(
            item.box.adjusted(13, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(item.label, Qt::ElideRight, int(item.box.width() - 13)));
        return;
    }
    case StripItem::Kind::step: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.active ? themeColor(ThemeRole::appAccent, pal) : tertiary);
        painter.drawEllipse(item.box);
        QFont numberFont = smallFont(font(), 9, QFont::Bold);
        painter.setFont(numberFont);
        painter.setPen(item.active ? QColor(Qt::white) : themeColor(ThemeRole::secondaryText, pal));
        painter.drawText(item.box, Qt::AlignCenter, item.label);
        return;
    }
    }
    shape.addRoundedRect(item.box, radius, radius);
    painter.fillPath(shape, fill);
    if (item.symbol.isEmpty() && item.label.isEmpty()) return;
    painter.save();
    painter.setClipPath(shape);
    double left = item.box.left() + (item.kind == StripItem::Kind::caption ? 3 : 4);
    if (!item.symbol.isEmpty()) {
        const QPixmap symbol = symbolPixmap(item.symbol, 10, ink);
        if (!symbol.isNull()) painter.drawPixmap(QPointF(left, item.box.center().y() - 5), symbol);
        left += 13;
    }
    if (!item.label.isEmpty()) {
        painter.setPen(ink);
        painter.setFont(smallFont(font(), fontSize, weight));
        painter.drawText(QRectF(left, item.box.top(), item.box.right() - left, item.box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.label);
    }
    painter.restore();
}

void ZoomStrip::paintHandles(QPainter& painter, const TrimShown& trim) {
    for (bool isStart : {true, false}) {
        const QRectF box = trimHandleBox(isStart, trim, *scale_);
        QPainterPath shape;
        // Rounded on the outer side only.
        shape.addRoundedRect(box, 5, 5);
        shape.addRect(isStart ? box.adjusted(5, 0, 0, 0) : box.adjusted(0, 0, -5, 0));
        shape.setFillRule(Qt::WindingFill);
        painter.fillPath(shape.simplified(), QColor(0xFF, 0xCC, 0x00));
        painter.setPen(QPen(QColor(0, 0, 0, 153), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = box.center();
        const double dx = isStart ? 1.5 : -1.5;
        painter.drawPolyline(
            QPolygonF{{c.x() - dx, c.y() - 5}, {c.x() + dx, c.y()}, {c.x() - dx, c.y() + 5}});
    }
}

void ZoomStrip::paintChips(QPainter& painter) {
    const QPalette& pal = palette();
    for (bool outro : {false, true}) {
        const QRectF box = chipBox(outro);
        if (box.isEmpty()) continue;
        const bool showing = model_.playheadIsInCard(outro);
        QPainterPath capsule;
        capsule.addRoundedRect(box, chipHeight / 2, chipHeight / 2);
        painter.fillPath(capsule,
                         showing ? themeColor(ThemeRole::appAccent, pal) : pal.color(QPalette::Window));
        const QColor ink = showing ? QColor(Qt::white) : pal.color(QPalette::WindowText);
        const QPixmap symbol = symbolPixmap(QStringLiteral("rectangle.inset.filled"), 10, ink);
        if (!symbol.isNull()) painter.drawPixmap(QPointF(box.left() + 6, box.center().y() - 5), symbol);
        painter.setPen(ink);
        painter.setFont(smallFont(font(), 10, QFont::DemiBold));
        painter.drawText(box.adjusted(20, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         outro ? tr("Outro") : tr("Intro"));
    }
}

void ZoomStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scale_->setWidth(width());
}

void ZoomStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) invalidate();
}

QString ZoomStrip::helpAt(QPointF point) const {
    for (bool outro : {false, true})
        if (chipBox(outro).contains(point))
            return outro ? tr("Show the outro card") : tr("Show the intro card");
    const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
    if (trimHandleBox(true, trim, *scale_).contains(point)) return tr("Drag to trim the start");
    if (trimHandleBox(false, trim, *scale_).contains(point)) return tr("Drag to trim the end");
    if (const auto item = itemAt(items_, point)) return item->help;
    return {};
}

bool ZoomStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void ZoomStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    pressPoint_ = p;
    pressInSegments_ = p.y() < rowHeight;
    trimMoved_ = false;
    pressedItem_.reset();
    for (bool outro : {false, true}) {
        if (chipBox(outro).contains(p)) {
            gesture_ = Gesture::chip;
            pressedOutroChip_ = outro;
            return;
        }
    }
    const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
    for (bool isStart : {false, true}) {
        if (trimHandleBox(isStart, trim, *scale_).contains(p)) {
            gesture_ = Gesture::trim;
            trimStart_ = isStart;
            return;
        }
    }
    if (const auto item = itemAt(items_, p)) {
        gesture_ = Gesture::item;
        pressedItem_ = item;
        return;
    }
    gesture_ = Gesture::scrub;
    model_.seek(scale_->timeAtX(p.x()));
}

void ZoomStrip::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    switch (gesture_) {
    case Gesture::scrub:
        model_.seek(scale_->timeAtX(p.x()));
        break;
    case Gesture::trim:
        if (!trimMoved_ && std::abs(p.x() - pressPoint_.x()) < 1) break;
        trimMoved_ = true;
        trimDrag_ = TrimDrag{trimStart_, scale_->timeAtX(p.x())};
        invalidate();
        break;
    case Gesture::none: {
        const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
        const bool overHandle =
            trimHandleBox(true, trim, *scale_).contains(p) || trimHandleBox(false, trim, *scale_).contains(p);
        setCursor(overHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
        break;
    }
    default:
        break;
    }
}

void ZoomStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    const bool click = std::abs(p.x() - pressPoint_.x()) < clickSlop;
    const Gesture gesture = std::exchange(gesture_, Gesture::none);
    switch (gesture) {
    case Gesture::scrub:
        if (!click) break;
        if (pressInSegments_)
            model_.selectSegment(scale_->timeAtX(p.x()));
        else if (model_.selectedZoomID())
            model_.setSelectedZoomID(std::nullopt);
        break;
    case Gesture::trim:
        if (trimDrag_) {
            const double t = scale_->timeAtX(p.x());
            trimDrag_.reset();
            if (trimStart_)
                model_.setTrim(t, std::nullopt);
            else
                model_.setTrim(std::nullopt, t);
            invalidate();
        }
        break;
    case Gesture::item:
        if (click && pressedItem_) activateItem(*pressedItem_);
        pressedItem_.reset();
        break;
    case Gesture::chip:
        if (chipBox(pressedOutroChip_).contains(p)) model_.showCard(pressedOutroChip_);
        break;
    case Gesture::none:
        break;
    }
}

void ZoomStrip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && gesture_ == Gesture::trim) {
        // The drag is dropped: the stored trim stays.
        gesture_ = Gesture::none;
        trimDrag_.reset();
        invalidate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZoomStrip::activateItem(const StripItem& item) {
    switch (item.kind) {
    case StripItem::Kind::cameraMoment:
        model_.focusCameraMoment(item.id);
        break;
    case StripItem::Kind::callout:
        model_.editCallout(item.id);
        break;
    case StripItem::Kind::text:
        model_.selectText(item.id);
        break;
    case StripItem::Kind::chapter:
        model_.seek(item.time);
        break;
    case StripItem::Kind::step:
        if (GuideEditorModel* guide = model_.guideModel()) guide->selectStep(item.id);
        model_.seek(item.time);
        break;
    case StripItem::Kind::caption:
    case StripItem::Kind::zoom:
        break;
    }
}

} // namespace nembor
