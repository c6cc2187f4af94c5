#include "settings-kit/RZProbe.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace nembor {

namespace {

const char* const probeProperty = "rzProbe";
const char* const spaceProperty = "rzCoordinateSpace";

// Follows one marked widget: its first appearance, and every move or resize of it or of an
// ancestor up to its coordinate space, records the widget's frame when it changed.
class RZProbeMarker : public QObject {
public:
    RZProbeMarker(QWidget* widget, QString name) : QObject(widget), widget_(widget), name_(std::move(name)) {
        widget->installEventFilter(this);
        if (widget->isVisible()) appear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == widget_)
                appear();
            else
                recordIfChanged();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            recordIfChanged();
            break;
        case QEvent::ParentChange:
            if (watched == widget_) watchAncestors();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void appear() {
        watchAncestors();
        last_.reset();
        recordIfChanged();
    }

    void watchAncestors() {
        for (const QPointer<QWidget>& ancestor : ancestors_)
            if (ancestor) ancestor->removeEventFilter(this);
        ancestors_.clear();
        QWidget* space = RZProbe::coordinateSpace(widget_);
        for (QWidget* w = widget_->parentWidget(); w; w = w->parentWidget()) {
            w->installEventFilter(this);
            ancestors_.emplace_back(w);
            if (w == space) break;
        }
    }

    void recordIfChanged() {
        if (!widget_->isVisible()) return;
        RZProbe* probe = RZProbe::find(widget_);
        if (!probe) return;
        QWidget* space = RZProbe::coordinateSpace(widget_);
        const QPoint origin = space == widget_ ? QPoint() : widget_->mapTo(space, QPoint(0, 0));
        const QRectF frame(origin, widget_->size());
        if (last_ && *last_ == frame) return;
        last_ = frame;
        probe->recordFrame(name_, id_, frame);
    }

    QWidget* widget_;
    QString name_;
    QUuid id_ = QUuid::createUuid();
    std::optional<QRectF> last_;
    std::vector<QPointer<QWidget>> ancestors_;
};

} // namespace

void RZProbe::recordFrame(const QString& name, const QUuid& id, const QRectF& frame) {
    frames[name][id] = frame;
}

void RZProbe::recordText(const QString& name, const QUuid& id, const QString& text) {
    recordedTexts[name][id] = text;
}

std::vector<QRectF> RZProbe::framesNamed(const QString& name) const {
    std::vector<QRectF> result;
    if (const auto it = frames.find(name); it != frames.end())
        for (const auto& [id, frame] : it->second)
            result.push_back(frame);
    std::sort(result.begin(), result.end(), [](const QRectF& a, const QRectF& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return result;
}

std::optional<QRectF> RZProbe::frameNamed(const QString& name) const {
    const std::vector<QRectF> all = framesNamed(name);
    if (all.size() != 1) return std::nullopt;
    return all.front();
}

std::vector<QString> RZProbe::textsNamed(const QString& name) const {
    std::vector<QString> result;
    if (const auto it = recordedTexts.find(name); it != recordedTexts.end())
        for (const auto& [id, text] : it->second)
            result.push_back(text);
    return result;
}

void RZProbe::place(QWidget* root, RZProbe* probe) {
    root->setProperty(probeProperty, QVariant::fromValue(static_cast<QObject*>(probe)));
    if (probe) {
        QPointer<QWidget> guarded(root);
        QObject::connect(probe, &QObject::destroyed, root, [guarded] {
            if (guarded) guarded->setProperty(probeProperty, QVariant());
        });
    }
}

RZProbe* RZProbe::find(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(probeProperty);
        if (value.isValid()) return qobject_cast<RZProbe*>(value.value<QObject*>());
    }
    return nullptr;
}

void RZProbe::markCoordinateSpace(QWidget* widget) {
    widget->setProperty(spaceProperty, true);
}

QWidget* RZProbe::coordinateSpace(QWidget* widget) {
    QWidget* w = widget;
    for (; w; w = w->parentWidget()) {
        if (w->property(spaceProperty).toBool() || w->isWindow() || !w->parentWidget()) return w;
    }
    return widget;
}

void rzProbe(QWidget* widget, const QString& name) {
    new RZProbeMarker(widget, name);
}

RZProbeText::RZProbeText(QWidget* widget, QString name, std::optional<QString> text)
    : QObject(widget), widget_(widget), name_(std::move(name)), text_(std::move(text)) {
    widget->installEventFilter(this);
    if (widget->isVisible()) {
        appeared_ = true;
        record();
    }
}

void RZProbeText::setText(std::optional<QString> text) {
    if (text == text_) return;
    text_ = std::move(text);
    if (appeared_) record();
}

bool RZProbeText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Show && !appeared_) {
        appeared_ = true;
        record();
    }
    return false;
}

void RZProbeText::record() {
    if (!text_) return;
    if (RZProbe* probe = RZProbe::find(widget_)) probe->recordText(name_, id_, *text_);
}

} // namespace nembor
