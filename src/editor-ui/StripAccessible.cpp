#include "editor-ui/StripAccessible.h"

#include "editor-ui/ZoomStrip.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace nembor {

namespace {

class StripItemAccessible final : public QAccessibleInterface {
public:
    StripItemAccessible(ZoomStrip* strip, int index) : strip_(strip), index_(index) {}

    bool isValid() const override { return strip_ && index_ < int(clickable().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) return {};
        const StripItem& item = item_();
        if (item.kind == StripItem::Kind::step) return item.help.section(QStringLiteral(": "), 0, 0);
        return item.help.isEmpty() ? item.label : item.help;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect box = item_().box.toAlignedRect();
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
            if (name == pressAction() && owner_->isValid()) owner_->strip_->activateItem(owner_->item_());
        }
        QStringList keyBindingsForAction(const QString&) const override { return {}; }

    private:
        StripItemAccessible* owner_;
    };

    std::vector<StripItem> clickable() const {
        std::vector<StripItem> items;
        if (strip_)
            for (const StripItem& item : strip_->items())
                if (item.takesClicks) items.push_back(item);
        return items;
    }
    StripItem item_() const { return clickable()[size_t(index_)]; }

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

    int childCount() const override {
        return int(
            std::ranges::count_if(strip()->items(), [](const StripItem& item) { return item.takesClicks; }));
    }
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
