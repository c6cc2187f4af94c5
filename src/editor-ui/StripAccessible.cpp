#include "editor-ui/StripAccessible.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "editor-ui/BlurBarTool.h"
#include "editor-ui/BlurLane.h"
#include "editor-ui/FrameKeyframes.h"
#include "editor-ui/ZoomStrip.h"
#include "window-kit/TimeScale.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace nembor {

namespace {

QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("ZoomStrip", text, comment);
}

// One child of the strip as a screen reader finds it.
struct StripEntry {
    QRectF box;
    QString name;
    std::function<void()> press;
};

std::vector<StripEntry> stripEntries(ZoomStrip& strip) {
    std::vector<StripEntry> entries;
    ZoomStrip* at = &strip;
    for (const StripItem& item : strip.items()) {
        if (!item.takesClicks) continue;
        QString name = item.help.isEmpty() ? item.label : item.help;
        if (item.kind == StripItem::Kind::step) name = item.help.section(QStringLiteral(": "), 0, 0);
        entries.push_back({item.box, name, [at, item] { at->activateItem(item); }});
    }
    EditorModel& model = strip.model();
    const TimeScale& scale = strip.timeScale();
    if (const auto top = strip.layout().hiddenAreas) {
        for (const BlurRegion& area : model.style().blurs) {
            const BlurBarGeometry bar = blurBarGeometry(area, scale, *top);
            const QUuid id = area.id;
            entries.push_back(
                {bar.row,
                 tr("Hidden area from %1 to %2", "Timeline: a hidden area's bar, for screen readers")
                     .arg(editorTimeText(area.start), editorTimeText(area.end)),
                 [&model, id] { model.requestBlurEdit(id); }});
            for (const BlurBarGeometry::Diamond& diamond : bar.diamonds) {
                const double time = diamond.time;
                entries.push_back(
                    {diamond.box,
                     tr("Remove Keyframe", "Timeline: a hidden area's keyframe, for screen readers"),
                     [&model, id, time] { selectBlurKeyframe(model, id, time); }});
            }
        }
    }
    if (const auto top = strip.layout().frameKeyframes) {
        for (const auto& keyframe : model.style().frameKeyframes.keyframes) {
            const double time = keyframe.time;
            entries.push_back({frameDiamondBox(time, scale, *top),
                               tr("Frame keyframe at %1", "Timeline: a frame keyframe, for screen readers")
                                   .arg(editorTimeText(time)),
                               [&model, time] { model.seek(time); }});
        }
    }
    return entries;
}

class StripItemAccessible final : public QAccessibleInterface {
public:
    StripItemAccessible(ZoomStrip* strip, int index) : strip_(strip), index_(index) {}

    bool isValid() const override { return strip_ && index_ < int(stripEntries(*strip_).size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return {};
        const auto entry = entry_();
        return entry ? entry->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto entry = entry_();
        if (!entry) return {};
        const QRect box = entry->box.toAlignedRect();
        return QRect(strip_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }

    // The press action.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(&actions_)
                                                    : nullptr;
    }

private:
    class Actions : public QAccessibleActionInterface {
    public:
        explicit Actions(StripItemAccessible* owner) : owner_(owner) {}
        QStringList actionNames() const override { return {pressAction()}; }
        void doAction(const QString& name) override {
            if (name != pressAction()) return;
            if (const auto entry = owner_->entry_()) entry->press();
        }
        QStringList keyBindingsForAction(const QString&) const override { return {}; }

    private:
        StripItemAccessible* owner_;
    };

    std::optional<StripEntry> entry_() const {
        if (!strip_) return std::nullopt;
        std::vector<StripEntry> entries = stripEntries(*strip_);
        if (index_ >= int(entries.size())) return std::nullopt;
        return std::move(entries[size_t(index_)]);
    }

    QPointer<ZoomStrip> strip_;
    int index_;
    Actions actions_{this};
};

class StripAccessible final : public QAccessibleWidget {
public:
    explicit StripAccessible(ZoomStrip* strip) : QAccessibleWidget(strip, QAccessible::Pane) {}
    ~StripAccessible() override {
        for (QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(stripEntries(*strip()).size()); }
    // One interface per position, registered with Qt's cache and kept until the strip goes; each
    // reads the item at its position when asked, so edits need no new interfaces.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        while (int(children_.size()) <= index)
            children_.push_back(QAccessible::registerAccessibleInterface(
                new StripItemAccessible(strip(), int(children_.size()))));
        return QAccessible::accessibleInterface(children_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < children_.size(); ++i)
            if (QAccessible::accessibleInterface(children_[i]) == child) return int(i);
        return -1;
    }

private:
    ZoomStrip* strip() const { return static_cast<ZoomStrip*>(widget()); }
    mutable std::vector<QAccessible::Id> children_;
};

} // namespace

QAccessibleInterface* stripAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("nembor::ZoomStrip") && object && object->isWidgetType())
        return new StripAccessible(static_cast<ZoomStrip*>(object));
    return nullptr;
}

} // namespace nembor
