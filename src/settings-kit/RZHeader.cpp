#include "settings-kit/RZHeader.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZSymbolView.h"
#include "settings-kit/RZText.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace nembor {

namespace {

// The back control: a chevron and a title in the accent colour; the whole rectangle takes clicks.
class BackButton : public QAbstractButton {
public:
    BackButton(const QString& title, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(new RZSymbolView(QStringLiteral("chevron.left"), 15, RZColor::accent, QSize(15, 20)),
                       0, Qt::AlignVCenter);
        auto* label = new RZText(title, RZColor::accent, rzSystemFont(16));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        rzSetAccessibleRole(this, QAccessible::Button);
        setAccessibleName(title);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

RZHeader::RZHeader(const QString& title, RZChrome chrome, const QString& closeTitle,
                   std::function<void()> onClose, std::optional<RZBackControl> back, QWidget* accessory,
                   QWidget* parent)
    : QWidget(parent), title_(new RZText(title, RZColor::text, rzSystemFont(17, QFont::DemiBold))),
      close_(new RZButton(closeTitle, false)) {
    const bool panel = chrome == RZChrome::panel;
    auto* row = new QHBoxLayout(this);
    // The back control is pulled 8 pt to the left of the usual 20 pt inset.
    row->setContentsMargins(back ? 12 : 20, panel ? 12 : 0, 14, panel ? 8 : 0);
    row->setSpacing(8);
    setFixedHeight(heightFor(chrome));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    if (back) {
        auto* button = new BackButton(back->title);
        if (back->action)
            connect(button, &QAbstractButton::clicked, this, [action = back->action] { action(); });
        rzProbe(button, QStringLiteral("back"));
        row->addWidget(button, 0, Qt::AlignVCenter);
        back_ = button;
    }

    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title_->setWordWrap(false);
    rzSetAccessibleRole(title_, QAccessible::Heading);
    rzProbe(title_, QStringLiteral("title"));
    row->addWidget(title_, 0, Qt::AlignVCenter);
    // At least 12 pt of space; with the layout's spacing after it the title and the next item stay
    // 28 pt apart, as stack spacing on both sides of the space would have them.
    row->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (accessory) row->addWidget(accessory, 0, Qt::AlignVCenter);

    close_->setToolTip(closeTitle);
    if (onClose)
        connect(close_, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
    rzProbe(close_, QStringLiteral("close"));
    row->addWidget(close_, 0, Qt::AlignVCenter);
}

} // namespace nembor
