#include "settings-kit/RZSidebar.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZFooterViews.h"
#include "settings-kit/RZNavRow.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZStyle.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nembor {

namespace {

// The scrolling list of rows; it takes the keyboard (without a focus ring) and hands keys to the
// sidebar.
class SidebarList : public QScrollArea {
public:
    SidebarList(RZSidebar* sidebar) : QScrollArea(sidebar), sidebar_(sidebar) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            event->accept();
            return;
        }
        if (sidebar_->handleKey(event->key())) {
            event->accept();
            return;
        }
        QScrollArea::keyPressEvent(event);
    }

private:
    RZSidebar* sidebar_;
};

} // namespace

RZSidebar::RZSidebar(std::vector<RZSection> sections, RZBinding<QString> selection, RZChrome chrome,
                     const QString& label, const RZFooter& footer, QWidget* parent)
    : QWidget(parent), sections_(std::move(sections)), selection_(std::move(selection)),
      list_(new SidebarList(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(8, chrome == RZChrome::window ? 54 : 14, 8, 8);
    stack->setSpacing(2);
    const QString current = selection_.get ? selection_.get() : QString();
    for (const RZSection& section : sections_) {
        const QString id = section.id;
        auto* row = new RZNavRow(section, id == current, [this, id] { select(id); });
        rzProbe(row, QStringLiteral("nav"));
        stack->addWidget(row);
        rows_.push_back(row);
    }
    stack->addStretch(1);
    list_->setWidget(content);
    content->setAutoFillBackground(false); // the sidebar's own colour shows through
    list_->setAccessibleName(label);
    rzSetAccessibleRole(list_, QAccessible::List);
    column->addWidget(list_, 1);
    column->addWidget(new RZCoffeeLink(footer, 12));
    column->addWidget(new RZAppLine(footer, 11));
}

void RZSidebar::refreshSelection() {
    const QString current = selection_.get ? selection_.get() : QString();
    for (RZNavRow* row : rows_)
        row->setSelected(row->sectionID() == current);
}

RZSidebar::KeyResult RZSidebar::keyResult(int key, const std::vector<QString>& ids, const QString& current) {
    const auto found = std::find(ids.begin(), ids.end(), current);
    const std::optional<std::size_t> index =
        found == ids.end() ? std::nullopt : std::optional<std::size_t>(std::size_t(found - ids.begin()));
    switch (key) {
    case Qt::Key_Up:
        if (index && *index >= 1) return {true, *index - 1};
        return {true, std::nullopt};
    case Qt::Key_Down:
        if (index && *index + 1 < ids.size()) return {true, *index + 1};
        return {true, std::nullopt};
    case Qt::Key_Home:
        if (ids.empty()) return {true, std::nullopt};
        return {true, 0};
    case Qt::Key_End:
        if (ids.empty()) return {true, std::nullopt};
        return {true, ids.size() - 1};
    default:
        return {false, std::nullopt};
    }
}

bool RZSidebar::handleKey(int key) {
    std::vector<QString> ids;
    for (const RZSection& s : sections_)
        ids.push_back(s.id);
    const KeyResult result = keyResult(key, ids, selection_.get ? selection_.get() : QString());
    if (result.select) select(ids[*result.select]);
    return result.handled;
}

void RZSidebar::select(const QString& id) {
    if (selection_.set) selection_.set(id);
    refreshSelection();
    Q_EMIT selectionWritten();
}

void RZSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), RZColor::sidebar.resolve(this));
}

} // namespace nembor
