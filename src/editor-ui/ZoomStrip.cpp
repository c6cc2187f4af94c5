#include "editor-ui/ZoomStrip.h"

#include "editor/EditorModel.h"
#include "editor-ui/BlurBarTool.h"
#include "editor-ui/BlurLane.h"
#include "editor-ui/FrameKeyframes.h"
#include "editor-ui/StripAccessible.h"
#include "editor-ui/StripTools.h"
#include "editor-ui/ZoomBarTool.h"
#include "guide-editor/GuideEditorModel.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "render/SpeedBadge.h"
#include "settings-kit/PlainText.h"
#include "window-kit/TimeScale.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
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
// Bars narrower than this show no rounding, and are filled as plain rectangles (an hour's
// captions are thousands of them).
constexpr double narrowest = 3;

// The fill of unselected camera moments, texts and steps: made again only when the lane colour
// or the appearance changes, since the lightness it is made with is dear at thousands of items.
QColor tertiaryOf(const QPalette& pal) {
    static QRgb lane = 0;
    static qint64 palette = 0;
    static QColor made;
    const QColor now = themeColor(ThemeRole::lane, pal);
    if (!made.isValid() || now.rgba() != lane || pal.cacheKey() != palette) {
        lane = now.rgba();
        palette = pal.cacheKey();
        made = now.darker(themeIsDark(pal) ? 70 : 112);
    }
    return made;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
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
    connect(&model, &EditorModel::selectedBlurKeyframeChanged, this, &ZoomStrip::invalidate);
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
    zooms_ = nembor::displayedZooms(std::move(inputs.zooms), zoomDrag_, scale_->duration());
    inputs.zooms = zooms_;
    transition_ = zoomTransition(model_.style().zoomSpeed);
    const QFontMetricsF metrics(smallFont(10, QFont::Medium));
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
    const double width = QFontMetricsF(smallFont(10, QFont::DemiBold)).horizontalAdvance(title) + 12 + 14;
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
            const QPixmap scissors = symbol(QStringLiteral("scissors"), 12, QColor(255, 255, 255, 217));
            if (!scissors.isNull()) painter.drawPixmap(box.center() - QPointF(6, 6), scissors);
            painter.restore();
        } else if (segment.speed != 1) {
            QPainterPath fast;
            fast.addRoundedRect(box, 4, 4);
            painter.fillPath(fast, withAlpha(accent, 0.22));
            if (box.width() > 34) {
                painter.setPen(withAlpha(pal.color(QPalette::WindowText), 0.8));
                painter.setFont(smallFont(10, QFont::DemiBold));
                const QString text = SpeedBadge::text(segment.speed);
                const QPixmap forward = symbol(QStringLiteral("forward.fill"), 10,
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
    if (layout_.hiddenAreas) paintBlurBars(painter, exposed);
    if (layout_.frameKeyframes) paintFrameKeyframes(painter, exposed);
    // The zoom lane's ground.
    QPainterPath lane;
    lane.addRoundedRect(QRectF(0, layout_.zooms, width, 20), 5, 5);
    painter.fillPath(lane, themeColor(ThemeRole::lane, pal));
    const std::vector<QRectF> labels = paintZoomBars(painter, exposed);
    for (const StripItem& item : items_)
        if (item.kind != StripItem::Kind::zoom && item.box.intersects(exposed)) paintItem(painter, item);
    // Click marks of the pointer log, above the zooms and the camera moments; a mark that would
    // cover a zoom's depth label is left out, so the label stays readable.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(pal.color(QPalette::WindowText), 0.7));
    for (const Click& click : model_.log().clicks) {
        const double x = scale_->x(click.time);
        if (x < exposed.left() - 3 || x > exposed.right() + 3) continue;
        const QPointF centre(x, layout_.zooms + 10);
        const QRectF mark(centre - QPointF(2.5, 2.5), QSizeF(5, 5));
        if (std::ranges::any_of(labels, [&](const QRectF& label) { return label.intersects(mark); }))
            continue;
        painter.drawEllipse(centre, 2.5, 2.5);
    }
}

void ZoomStrip::paintBlurBars(QPainter& painter, const QRect& exposed) {
    const QPalette& pal = palette();
    const QColor body = withAlpha(themeColor(ThemeRole::secondaryText, pal), 0.8);
    const QColor lost(0xFF, 0x95, 0x00);
    const std::optional<BlurKeyframeSelection>& selected = model_.selectedBlurKeyframe();
    painter.setPen(Qt::NoPen);
    for (const BlurRegion& area : model_.style().blurs) {
        const BlurBarGeometry bar = blurBarGeometry(area, *scale_, *layout_.hiddenAreas);
        if (!bar.row.adjusted(-5, 0, 5, 0).intersects(exposed)) continue;
        painter.setBrush(body);
        painter.drawRoundedRect(bar.body, 2, 2);
        painter.setBrush(lost);
        for (const QRectF& stretch : bar.lost)
            painter.drawRoundedRect(stretch, 2, 2);
        for (const BlurBarGeometry::Diamond& diamond : bar.diamonds) {
            const bool isSelected = selected == BlurKeyframeSelection{area.id, diamond.time};
            const int size = isSelected ? 10 : 8;
            const QPixmap mark =
                symbol(QStringLiteral("diamond.fill"), size,
                       isSelected ? pal.color(QPalette::WindowText) : themeColor(ThemeRole::appAccent, pal));
            if (!mark.isNull())
                painter.drawPixmap(diamond.box.center() - QPointF(size / 2.0, size / 2.0), mark);
        }
    }
}

void ZoomStrip::paintFrameKeyframes(QPainter& painter, const QRect& exposed) {
    const QPalette& pal = palette();
    const double top = *layout_.frameKeyframes;
    const QRectF bar(0, top, scale_->width(), 16);
    if (!bar.intersects(exposed)) return;
    QPainterPath ground;
    ground.addRoundedRect(bar, 4, 4);
    painter.fillPath(ground, themeColor(ThemeRole::lane, pal));
    painter.setPen(withAlpha(themeColor(ThemeRole::secondaryText, pal), 0.7));
    painter.setFont(smallFont(10, QFont::Medium));
    painter.drawText(bar.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Frame Keyframe", "Timeline: lane name for the vertical and square frame keyframes"));
    const QPixmap diamond = symbol(QStringLiteral("diamond.fill"), 9, themeColor(ThemeRole::appAccent, pal));
    if (diamond.isNull()) return;
    for (const auto& keyframe : model_.style().frameKeyframes.keyframes) {
        const QRectF box = frameDiamondBox(keyframe.time, *scale_, top);
        if (box.intersects(exposed)) painter.drawPixmap(box.center() - QPointF(4.5, 4.5), diamond);
    }
}

std::vector<QRectF> ZoomStrip::paintZoomBars(QPainter& painter, const QRect& exposed) {
    std::vector<QRectF> labels;
    const QPalette& pal = palette();
    const QColor accent = themeColor(ThemeRole::appAccent, pal);
    const QFont depthFont = smallFont(10, QFont::DemiBold);
    const std::optional<QUuid>& selected = model_.selectedZoomID();
    for (const ZoomEdit& zoom : zooms_) {
        const ZoomBarGeometry bar = zoomBarGeometry(zoom, transition_, *scale_, layout_.zooms);
        if (!bar.box.intersects(exposed)) continue;
        // The fades show the zoom's ramps in and out.
        QLinearGradient ramp(bar.box.topLeft(), bar.box.topRight());
        ramp.setColorAt(0, withAlpha(accent, 0.3));
        ramp.setColorAt(bar.ramp, withAlpha(accent, 0.9));
        ramp.setColorAt(1 - bar.ramp, withAlpha(accent, 0.9));
        ramp.setColorAt(1, withAlpha(accent, 0.3));
        QPainterPath body;
        if (bar.box.width() < narrowest) {
            painter.fillRect(bar.box, ramp);
        } else {
            body.addRoundedRect(bar.box, 5, 5);
            painter.fillPath(body, ramp);
        }
        if (selected == zoom.id) {
            painter.setPen(QPen(pal.color(QPalette::WindowText), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(bar.box.adjusted(1, 1, -1, -1), 4, 4);
        }
        if (!bar.showsDepth) continue;
        painter.save();
        painter.setClipPath(body);
        painter.setPen(Qt::white);
        painter.setFont(depthFont);
        const QString depth = zoomDepthText(zoom.depth.value_or(model_.style().zoomDepth));
        const double left = bar.box.left() + 6;
        QRectF written;
        painter.drawText(QRectF(left, bar.box.top(), bar.box.right() - left, bar.box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, depth, &written);
        if (bar.showsScope) {
            const QPixmap scope = symbol(QStringLiteral("scope"), 10, Qt::white);
            const double at = left + painter.fontMetrics().horizontalAdvance(depth) + 2;
            if (!scope.isNull()) {
                painter.drawPixmap(QPointF(at, bar.box.center().y() - 5), scope);
                written = written.united(QRectF(at, bar.box.center().y() - 5, 10, 10));
            }
        }
        labels.push_back(written.intersected(bar.box));
        painter.restore();
    }
    return labels;
}

void ZoomStrip::paintItem(QPainter& painter, const StripItem& item) {
    const QPalette& pal = palette();
    const QColor accent = themeColor(ThemeRole::appAccent, pal);
    const QColor text = pal.color(QPalette::WindowText);
    const QColor tertiary = tertiaryOf(pal);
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
        const QPixmap mark = symbol(item.symbol, 10, secondary);
        if (!mark.isNull()) painter.drawPixmap(QPointF(item.box.left(), item.box.top() + 3), mark);
        painter.setPen(secondary);
        painter.setFont(smallFont(10, QFont::Medium));
        painter.drawText(
            item.box.adjusted(13, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(item.label, Qt::ElideRight, int(item.box.width() - 13)));
        return;
    }
    case StripItem::Kind::step: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.active ? themeColor(ThemeRole::appAccent, pal) : tertiary);
        painter.drawEllipse(item.box);
        QFont numberFont = smallFont(9, QFont::Bold);
        painter.setFont(numberFont);
        painter.setPen(item.active ? QColor(Qt::white) : themeColor(ThemeRole::secondaryText, pal));
        painter.drawText(item.box, Qt::AlignCenter, item.label);
        return;
    }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (item.box.width() < narrowest)
        painter.drawRect(item.box);
    else
        painter.drawRoundedRect(item.box, radius, radius);
    if (item.symbol.isEmpty() && item.label.isEmpty()) return;
    // What lies past the bar's right end is clipped away: a bar too short for any of it draws
    // nothing more, and one whose symbol and label fit clear of its rounded end needs no clip.
    const double start = item.box.left() + (item.kind == StripItem::Kind::caption ? 3 : 4);
    if (start >= item.box.right()) return;
    const QFont labelFont = smallFont(fontSize, weight);
    const double labelLeft = start + (item.symbol.isEmpty() ? 0 : 13);
    double end = item.symbol.isEmpty() ? start : start + 10;
    if (!item.label.isEmpty() && labelLeft < item.box.right())
        end = labelLeft + labelWidth(item.label, labelFont);
    const bool clips = end > item.box.right() - radius;
    if (clips) {
        painter.save();
        QPainterPath shape;
        shape.addRoundedRect(item.box, radius, radius);
        painter.setClipPath(shape);
    }
    if (!item.symbol.isEmpty()) {
        const QPixmap mark = symbol(item.symbol, 10, ink);
        if (!mark.isNull()) painter.drawPixmap(QPointF(start, item.box.center().y() - 5), mark);
    }
    if (!item.label.isEmpty() && labelLeft < item.box.right()) {
        painter.setPen(ink);
        painter.setFont(labelFont);
        painter.drawText(QRectF(labelLeft, item.box.top(), item.box.right() - labelLeft, item.box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.label);
    }
    if (clips) painter.restore();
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
        const QPixmap mark = symbol(QStringLiteral("rectangle.inset.filled"), 10, ink);
        if (!mark.isNull()) painter.drawPixmap(QPointF(box.left() + 6, box.center().y() - 5), mark);
        painter.setPen(ink);
        painter.setFont(smallFont(10, QFont::DemiBold));
        painter.drawText(box.adjusted(20, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         outro ? tr("Outro") : tr("Intro"));
    }
}

QPixmap ZoomStrip::symbol(const QString& name, int size, const QColor& color) const {
    const qreal ratio = devicePixelRatioF();
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') +
                        QString::number(color.rgba(), 16) + QLatin1Char('/') + QString::number(ratio);
    auto found = symbols_.find(key);
    if (found == symbols_.end()) found = symbols_.insert(key, symbolPixmap(name, size, color, ratio));
    return *found;
}

double ZoomStrip::labelWidth(const QString& label, const QFont& font) const {
    auto found = labelWidths_.find(label);
    if (found != labelWidths_.end() && found->font == font) return found->width;
    const double width = QFontMetricsF(font).horizontalAdvance(label);
    if (labelWidths_.size() > 8192) labelWidths_.clear(); // labels edited away
    labelWidths_.insert(label, {font, width});
    return width;
}

QFont ZoomStrip::smallFont(double size, QFont::Weight weight) const {
    const int key = int(size * 10) * 1000 + int(weight);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        QFont small = font();
        small.setPixelSize(int(size));
        small.setWeight(weight);
        found = fonts_.insert(key, small);
    }
    return *found;
}

void ZoomStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scale_->setWidth(width());
}

void ZoomStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fonts_.clear();
        labelWidths_.clear();
    }
    if (event->type() == QEvent::PaletteChange) symbols_.clear();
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
    if (zoomBarAt(point)) return tr("Drag to move the zoom, or drag an end to make it longer or shorter");
    if (blurBarAt(point)) return tr("Hide an Area…");
    return {};
}

bool ZoomStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(text), this); // may quote a chapter's title
        return true;
    }
    return QWidget::event(event);
}

std::optional<ZoomBarHit> ZoomStrip::zoomBarAt(QPointF point) const {
    return nembor::zoomBarAt(zooms_, transition_, *scale_, layout_.zooms, point);
}

std::optional<BlurBarHit> ZoomStrip::blurBarAt(QPointF point) const {
    if (!layout_.hiddenAreas) return std::nullopt;
    return nembor::blurBarAt(model_.style().blurs, *scale_, *layout_.hiddenAreas, point);
}

std::unique_ptr<StripTool> ZoomStrip::toolAt(QPointF p) {
    for (bool outro : {false, true})
        if (chipBox(outro).contains(p)) return std::make_unique<ChipTool>(*this, model_, outro);
    const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
    for (bool isStart : {false, true})
        if (trimHandleBox(isStart, trim, *scale_).contains(p))
            return std::make_unique<TrimTool>(*this, model_, p, isStart);
    if (const auto item = itemAt(items_, p)) return std::make_unique<ItemTool>(*this, p, *item);
    if (const auto bar = zoomBarAt(p)) return std::make_unique<ZoomBarTool>(*this, model_, *bar, p);
    if (const auto bar = blurBarAt(p)) return std::make_unique<BlurBarTool>(model_, *scale_, *bar, p);
    if (layout_.frameKeyframes)
        if (const auto keyframe = frameKeyframeAt(model_.style(), *scale_, *layout_.frameKeyframes, p))
            return std::make_unique<FrameKeyframeTool>(model_, *scale_, *keyframe, p);
    return std::make_unique<ScrubTool>(*this, model_, p, p.y() < rowHeight);
}

void ZoomStrip::showTrimDrag(std::optional<TrimDrag> drag) {
    if (drag.has_value() == trimDrag_.has_value() &&
        (!drag || (drag->isStart == trimDrag_->isStart && drag->time == trimDrag_->time)))
        return;
    trimDrag_ = drag;
    invalidate();
}

void ZoomStrip::showZoomDrag(std::optional<ZoomDrag> drag) {
    if (drag == zoomDrag_) return;
    zoomDrag_ = drag;
    invalidate();
}

void ZoomStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    tool_ = toolAt(event->position());
}

void ZoomStrip::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (tool_) {
        tool_->move(p);
        return;
    }
    if (layout_.frameKeyframes && p.y() >= *layout_.frameKeyframes && p.y() < *layout_.frameKeyframes + 16)
        framePointerX_ = p.x();
    // Hover: the resize cursor over a trim handle or a zoom bar's end.
    const TrimShown trim = trimShown(model_.style().edits, scale_->duration(), trimDrag_);
    const auto bar = zoomBarAt(p);
    const auto area = blurBarAt(p);
    const bool overHandle = trimHandleBox(true, trim, *scale_).contains(p) ||
                            trimHandleBox(false, trim, *scale_).contains(p) ||
                            (bar && bar->part != ZoomBarPart::body) ||
                            (area && (area->part == BlurBarPart::start || area->part == BlurBarPart::end));
    setCursor(overHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void ZoomStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !tool_) return;
    // The tool goes before it acts, so that a model change it makes finds the strip at rest.
    const std::unique_ptr<StripTool> tool = std::move(tool_);
    tool->release(event->position());
}

void ZoomStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto area = blurBarAt(event->position());
    if (event->button() == Qt::LeftButton && area && area->part != BlurBarPart::diamond) {
        tool_.reset();
        model_.requestBlurEdit(area->id);
        return;
    }
    // Otherwise a second press like the first.
    mousePressEvent(event);
}

void ZoomStrip::contextMenuEvent(QContextMenuEvent* event) {
    if (layout_.frameKeyframes) {
        const double top = *layout_.frameKeyframes;
        const QPointF p = event->pos();
        if (p.y() >= top && p.y() < top + 16) {
            QMenu menu(this);
            if (const auto keyframe = frameKeyframeAt(model_.style(), *scale_, top, p)) {
                const QUuid id = keyframe->id;
                menu.addAction(tr("Remove Keyframe"), this, [this, id] { model_.removeFrameKeyframe(id); });
                menu.addAction(tr("Back to Automatic"), this, [this] { model_.clearFrameKeyframes(); });
            } else {
                const double t =
                    frameLaneTime(framePointerX_.value_or(scale_->x(model_.currentTime())), *scale_);
                menu.addAction(tr("Add Keyframe"), this, [this, t] {
                    model_.addFrameKeyframe(t);
                    model_.seek(t);
                });
            }
            menu.exec(event->globalPos());
            return;
        }
    }
    const auto area = blurBarAt(event->pos());
    if (!area || area->part != BlurBarPart::diamond) return;
    QMenu menu(this);
    const QUuid id = area->id;
    const double time = area->keyframeTime;
    menu.addAction(tr("Remove Keyframe"), this, [this, id, time] { model_.removeBlurKeyframe(id, time); });
    menu.exec(event->globalPos());
}

void ZoomStrip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && tool_) {
        tool_->cancel();
        tool_.reset();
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
    case StripItem::Kind::zoom:
        model_.setSelectedZoomID(item.id);
        model_.seek(item.time);
        break;
    case StripItem::Kind::caption:
        break;
    }
}

} // namespace nembor
