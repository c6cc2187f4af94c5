#include "guide-editor-ui/GuideCanvas.h"

#include "guide-editor/GuideEditorModel.h"
#include "platform/gui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr int shadowRadius = 6;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

const QColor& redactionColour() {
    static const QColor colour = QColor::fromRgbF(0.11f, 0.11f, 0.12f);
    return colour;
}

QRectF markBox(const GuideAnnotation& mark, const CanvasLayout& layout) {
    return layout.viewRect(GuideRect::spanning(clamped(mark.start), clamped(mark.end)));
}

void paintArrow(QPainter& painter, const GuideAnnotation& mark, const CanvasLayout& layout,
                const QColor& accent) {
    const double u = layout.lineUnit();
    const auto shape = arrowShape(layout.viewPoint(mark.start), layout.viewPoint(mark.end), u, layout.scale);
    if (!shape) return;
    const QColor halo = withAlpha(Qt::white, 0.9);
    const QLineF shaft(shape->shaftStart, shape->shaftEnd);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(halo, 3.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(shaft);
    painter.setPen(QPen(halo, 1.6 * u, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPolygon(shape->head);
    QPen line(accent, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    line.setMiterLimit(10);
    painter.setPen(line);
    painter.drawLine(shaft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPolygon(shape->head);
}

void paintBoxMark(QPainter& painter, const GuideAnnotation& mark, const CanvasLayout& layout,
                  const QColor& accent) {
    const double u = layout.lineUnit();
    const QRectF box = markBox(mark, layout);
    QPainterPath shape;
    double white = 0, coloured = 0, fill = 0;
    switch (mark.kind) {
    case GuideAnnotation::Kind::redaction:
        painter.fillRect(box, redactionColour());
        return;
    case GuideAnnotation::Kind::highlight:
        shape.addRoundedRect(box, 2.5 * u, 2.5 * u);
        white = 2.7 * u, coloured = 1.5 * u, fill = 0.08;
        break;
    case GuideAnnotation::Kind::click:
        shape.addEllipse(box);
        white = 2.5 * u, coloured = 1.3 * u, fill = 0.25;
        break;
    case GuideAnnotation::Kind::arrow:
        return;
    }
    painter.fillPath(shape, withAlpha(accent, fill));
    painter.strokePath(shape, QPen(withAlpha(Qt::white, 0.9), white));
    painter.strokePath(shape, QPen(accent, coloured));
}

// The light rim under the selection's outline and handles, so that they read on a dark picture
// as well as on a light one.
QColor selectionRim() {
    return withAlpha(Qt::white, 0.9);
}

void paintHandle(QPainter& painter, QPointF centre, const QColor& ring) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectionRim());
    painter.drawEllipse(centre, 6.5, 6.5);
    painter.setBrush(ring);
    painter.drawEllipse(centre, 5.5, 5.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 3.5, 3.5);
}

// A soft shadow for a rectangle of `size`, drawn once into a picture `shadowRadius` larger on
// every side.
QPixmap makeShadow(QSize size) {
    QImage picture(size + QSize(4 * shadowRadius, 4 * shadowRadius), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF body(2 * shadowRadius, 2 * shadowRadius, size.width(), size.height());
    for (int step = shadowRadius; step >= 1; --step) {
        const double alpha = 0.2 * (1.0 - double(step) / (shadowRadius + 1)) / 2.5;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha)));
        painter.drawRoundedRect(body.adjusted(-step, -step, step, step), step, step);
    }
    return QPixmap::fromImage(picture);
}

} // namespace

GuideCanvas::GuideCanvas(GuideEditorModel& model, const QUuid& stepID, QWidget* parent)
    : QWidget(parent), model_(model), stepID_(stepID) {
    setObjectName(QStringLiteral("guideCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    //: Hint of the guide canvas for screen readers
    setAccessibleDescription(
        tr("Draw with the selected tool. Everything drawn is also listed in the inspector."));
    busy_ = new QProgressBar(this);
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedWidth(120);
    busy_->setAccessibleName(tr("Loading the picture"));
    connect(&model_, &GuideEditorModel::guideChanged, this, [this] {
        refreshPicture();
        refreshAccessibility();
        update();
    });
    connect(&model_, &GuideEditorModel::displayImagesChanged, this, [this] {
        refreshPicture();
        update();
    });
    connect(&model_, &GuideEditorModel::selectedAnnotationIDChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &GuideEditorModel::toolChanged, this, [this] {
        advance({CanvasEvent::Kind::toolChange, {}, {}});
        update();
    });
    refreshPicture();
    refreshAccessibility();
}

std::optional<GuideStep> GuideCanvas::step() const {
    for (const GuideStep& candidate : model_.guide().steps)
        if (candidate.id == stepID_) return candidate;
    return std::nullopt;
}

CanvasLayout GuideCanvas::layout() const {
    return CanvasLayout::fit(step().value_or(GuideStep{}), model_.tool() == GuideEditorModel::Tool::crop,
                             QSizeF(size()));
}

CanvasContext GuideCanvas::context() const {
    CanvasContext context;
    context.step = step().value_or(GuideStep{});
    context.tool = model_.tool();
    context.selectedAnnotation = model_.selectedAnnotationID();
    context.layout =
        CanvasLayout::fit(context.step, context.tool == GuideEditorModel::Tool::crop, QSizeF(size()));
    return context;
}

QString GuideCanvas::accessibilityValueText(const GuideStep& step) {
    if (step.annotations.empty()) return tr("Nothing drawn");
    QStringList names;
    for (const GuideAnnotation& mark : step.annotations)
        names.append(GuideEditorModel::title(mark.kind));
    return names.join(QStringLiteral(", "));
}

void GuideCanvas::refreshAccessibility() {
    const auto shown = step();
    //: Name of the guide canvas for screen readers; %1 is "Step 3"
    setAccessibleName(tr("Picture of %1").arg(GuideStep::fallbackTitle(model_.stepNumber(stepID_))));
    setAccessibleDescription(
        (shown ? accessibilityValueText(*shown) : QString()) + QStringLiteral(". ") +
        tr("Draw with the selected tool. Everything drawn is also listed in the inspector."));
}

void GuideCanvas::refreshPicture() {
    const auto shown = step();
    const auto picture = shown ? model_.displayImage(*shown) : std::nullopt;
    image_ = picture ? *picture : QImage();
    busy_->setVisible(image_.isNull() && shown && shown->image && !model_.isPictureMissing(*shown));
    busy_->move((width() - busy_->width()) / 2, (height() - busy_->height()) / 2);
}

QColor GuideCanvas::accent() const {
    const RGBA colour = model_.guide().branding.accent.value_or(GuideEditorModel::defaultAccent());
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue));
}

void GuideCanvas::advance(const CanvasEvent& event) {
    const CanvasContext now = context();
    const CanvasOutcome outcome = advanceGesture(now, gesture_, event);
    gesture_ = outcome.gesture;
    if (outcome.takesFocus && !hasFocus()) setFocus(Qt::MouseFocusReason);
    if (outcome.selection) model_.setSelectedAnnotationID(*outcome.selection);
    apply(outcome.commit);
    update();
}

void GuideCanvas::apply(const CanvasCommit& commit) {
    switch (commit.kind) {
    case CanvasCommit::Kind::none:
        return;
    case CanvasCommit::Kind::add:
        model_.addAnnotation(commit.annotation, stepID_);
        model_.setSelectedAnnotationID(commit.annotation.id);
        return;
    case CanvasCommit::Kind::update:
        model_.updateAnnotation(commit.annotation, stepID_);
        return;
    case CanvasCommit::Kind::crop:
        model_.setCrop(commit.rect, stepID_);
        return;
    }
}

void GuideCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    pressPoint_ = event->position();
    gesture_ = {};
    advance({CanvasEvent::Kind::move, pressPoint_, pressPoint_});
}

void GuideCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseMoveEvent(event);
    advance({CanvasEvent::Kind::move, event->position(), pressPoint_});
}

void GuideCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    advance({CanvasEvent::Kind::release, event->position(), pressPoint_});
    gesture_ = {};
    update();
}

void GuideCanvas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        model_.deleteSelectedAnnotation();
        return;
    case Qt::Key_Escape:
        pressed_ = false;
        advance({CanvasEvent::Kind::escape, {}, {}});
        gesture_ = {};
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GuideCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    busy_->move((width() - busy_->width()) / 2, (height() - busy_->height()) / 2);
}

void GuideCanvas::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

void GuideCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(ThemeRole::previewBackdrop, palette()));
    const auto shown = step();
    if (!shown) return;
    const CanvasLayout layout =
        CanvasLayout::fit(*shown, model_.tool() == GuideEditorModel::Tool::crop, QSizeF(size()));
    painter.setRenderHint(QPainter::Antialiasing);
    paintPicture(painter, layout);
    const auto list = displayedAnnotations(*shown, gesture_.drag);
    painter.save();
    painter.setClipRect(layout.frame);
    paintAnnotations(painter, list, layout, accent());
    painter.restore();
    if (model_.tool() == GuideEditorModel::Tool::crop) paintCropOverlay(painter, layout, *shown);
    if (model_.tool() == GuideEditorModel::Tool::select) paintSelection(painter, layout, list);
}

void GuideCanvas::paintPicture(QPainter& painter, const CanvasLayout& layout) {
    if (image_.isNull()) return;
    const QSize frameSize = layout.frame.size().toSize();
    if (shadowSize_ != frameSize) {
        shadow_ = makeShadow(frameSize);
        shadowSize_ = frameSize;
    }
    painter.drawPixmap(
        QPointF(layout.frame.left() - 2 * shadowRadius, layout.frame.top() - 2 * shadowRadius + 2), shadow_);
    const QRectF whole = layout.pictureRect();
    const QSize wholeSize = whole.size().toSize().expandedTo(QSize(1, 1));
    if (scaledKey_ != image_.cacheKey() || scaledSize_ != wholeSize) {
        scaled_ =
            QPixmap::fromImage(image_.scaled(wholeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaledKey_ = image_.cacheKey();
        scaledSize_ = wholeSize;
    }
    painter.save();
    painter.setClipRect(layout.frame);
    painter.drawPixmap(whole.topLeft(), scaled_);
    painter.restore();
}

void GuideCanvas::paintAnnotations(QPainter& painter, const std::vector<GuideAnnotation>& list,
                                   const CanvasLayout& layout, const QColor& accent) {
    using Kind = GuideAnnotation::Kind;
    for (const Kind pass : {Kind::redaction, Kind::highlight, Kind::click, Kind::arrow})
        for (const GuideAnnotation& mark : list) {
            if (mark.kind != pass) continue;
            if (pass == Kind::arrow)
                paintArrow(painter, mark, layout, accent);
            else
                paintBoxMark(painter, mark, layout, accent);
        }
}

void GuideCanvas::paintCropOverlay(QPainter& painter, const CanvasLayout& layout, const GuideStep& step) {
    if (layout.frame != layout.pictureRect()) return;
    GuideRect crop = step.crop.value_or(GuideRect{0, 0, 1, 1});
    if (gesture_.drag && gesture_.drag->kind == CanvasDrag::Kind::cropping) crop = gesture_.drag->rect;
    const QRectF r = layout.viewRect(crop);
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(layout.frame);
    dim.addRect(r);
    painter.fillPath(dim, QColor(0, 0, 0, 128));
    painter.setPen(QPen(QColor(0, 0, 0, 100), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(r.adjusted(1, 1, -1, -1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const QPointF& corner : boxCorners(r))
        painter.drawRoundedRect(QRectF(corner - QPointF(6, 6), QSizeF(12, 12)), 2, 2);
}

void GuideCanvas::paintSelection(QPainter& painter, const CanvasLayout& layout,
                                 const std::vector<GuideAnnotation>& list) {
    const auto selected = selectedAnnotation(list, model_.selectedAnnotationID());
    if (!selected) return;
    const QColor system = themeColor(ThemeRole::highlight, palette());
    if (selected->kind == GuideAnnotation::Kind::arrow) {
        paintHandle(painter, layout.viewPoint(selected->start), system);
        paintHandle(painter, layout.viewPoint(selected->end), system);
        return;
    }
    const QRectF box = markBox(*selected, layout);
    // A one-pixel line on pixel centres keeps its full colour; between two rows of pixels it
    // would be smeared into both at half strength.
    const auto centred = [](double v) { return std::floor(v) + 0.5; };
    const QRectF around = box.adjusted(-2.5, -2.5, 2.5, 2.5);
    const QRectF outline(QPointF(centred(around.left()), centred(around.top())),
                         QPointF(centred(around.right()), centred(around.bottom())));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selectionRim(), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(outline);
    QPen dashed(system, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.drawRect(outline);
    for (const QPointF& corner : boxCorners(box))
        paintHandle(painter, corner, system);
}

} // namespace nembor
