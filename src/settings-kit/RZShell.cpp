#include "settings-kit/RZShell.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZBox.h"
#include "settings-kit/RZFooterViews.h"
#include "settings-kit/RZHeader.h"
#include "settings-kit/RZListRow.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZSidebar.h"
#include "settings-kit/RZStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>

#include <cmath>

namespace nembor {

namespace {

// The 1 pt line between sidebar and page column.
class Divider : public QWidget {
public:
    Divider() {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        rzSetAccessibilityHidden(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), RZColor::separator.resolve(this));
    }
};

// A slot that holds one page at a time, stretched, content at the top left.
QWidget* makeSlot(QVBoxLayout** layoutOut) {
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    *layoutOut = layout;
    return slot;
}

void fillSlot(QWidget* slot, QWidget* page) {
    auto* layout = static_cast<QVBoxLayout*>(slot->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (!page) page = new QWidget;
    // Stretched over the slot; a page lays its content out from the top left itself.
    layout->addWidget(page, 1);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    page->show();
}

void replaceHeader(QVBoxLayout* column, RZHeader*& header, RZHeader* next) {
    if (header) {
        // The layout hands back the old header's item, which is the caller's to delete.
        delete column->replaceWidget(header, next);
        header->hide();
        header->deleteLater();
    } else {
        column->insertWidget(0, next);
    }
    header = next;
    next->show();
}

} // namespace

RZShell::RZShell(std::vector<RZSection> sections, RZBinding<QString> selection, RZChrome chrome,
                 QString closeTitle, QString sidebarLabel, RZFooter footer, std::function<void()> onClose,
                 Builder page, Builder accessory, QWidget* parent)
    : QWidget(parent), sections_(std::move(sections)), selection_(std::move(selection)), chrome_(chrome),
      closeTitle_(std::move(closeTitle)), sidebarLabel_(std::move(sidebarLabel)), footer_(std::move(footer)),
      onClose_(std::move(onClose)), pageBuilder_(std::move(page)), accessoryBuilder_(std::move(accessory)),
      screens_(new QStackedLayout(this)) {
    RZProbe::markCoordinateSpace(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RZShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!rendered_) {
        rendered_ = true;
        showScreen();
    }
}

qreal RZShell::sidebarWidth(const QStringList& titles, const RZFooter& footer,
                            const QStringList& attentionTitles, const RZTextMeasure& measure) {
    const RZTextMeasure width = measure ? measure : RZTextMeasure(rzTextWidth);
    const QFont rowFont = rzSystemFont(14, QFont::DemiBold);
    std::vector<qreal> widths;
    for (const QString& title : titles)
        widths.push_back(width(title, rowFont));
    // The dot (7) and the row's spacing (8) less the dot's pull-in (2).
    for (const QString& title : attentionTitles)
        widths.push_back(width(title, rowFont) + 13);
    // Row layout outside the title: 8 + 8 list inset, 8 + 8 row inset, the 17 pt symbol, 8 spacing.
    const qreal titleColumn =
        widths.empty() ? 62 : *std::max_element(widths.begin(), widths.end()) + 57 + 4 + 1;
    // The support link outside its title: 8 + 8 inner and 8 + 8 outer inset, 16 pt icon, 6 spacing.
    const qreal linkColumn = width(footer.linkTitle, rzSystemFont(12)) + 54 + 4;
    // The application line: 16 + 16 inset, 16 pt icon, 6 spacing, 6 between name and version.
    const QFont lineFont = rzSystemFont(11);
    const qreal lineColumn = 54 + width(footer.appName, lineFont) + 6 + width(footer.version, lineFont) + 4;
    return std::ceil(std::max({qreal(200), titleColumn, linkColumn, lineColumn}));
}

qreal RZShell::sidebarWidth() const {
    // Recomputed from the current sections each time, so a new attention marker widens it.
    QStringList titles;
    QStringList flagged;
    for (const RZSection& s : sections_) {
        titles << s.title;
        if (s.attention) flagged << s.title;
    }
    return sidebarWidth(titles, footer_, flagged);
}

void RZShell::setNarrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    if (rendered_) showScreen();
}

void RZShell::setSections(std::vector<RZSection> sections) {
    sections_ = std::move(sections);
    for (QWidget** screen : {&wide_, &list_}) {
        if (!*screen) continue;
        screens_->removeWidget(*screen);
        (*screen)->hide();
        (*screen)->deleteLater();
        *screen = nullptr;
    }
    sidebar_ = nullptr;
    header_ = nullptr;
    page_ = nullptr;
    if (rendered_) showScreen();
}

void RZShell::reload() {
    if (!rendered_) return;
    if (sidebar_) sidebar_->refreshSelection();
    showSelection();
}

const RZSection* RZShell::selectedSection() const {
    const QString current = selection_.get ? selection_.get() : QString();
    for (const RZSection& s : sections_)
        if (s.id == current) return &s;
    return nullptr;
}

void RZShell::buildWide() {
    wide_ = new QWidget;
    auto* row = new QHBoxLayout(wide_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new RZSidebar(sections_, selection_, chrome_, sidebarLabel_, footer_);
    sidebar_->setFixedWidth(int(sidebarWidth()) - 1);
    rzProbe(sidebar_, QStringLiteral("sidebar"));
    connect(sidebar_, &RZSidebar::selectionWritten, this, [this] { showSelection(); });
    row->addWidget(sidebar_);
    row->addWidget(new Divider);
    auto* column = new QWidget;
    wideColumn_ = new QVBoxLayout(column);
    wideColumn_->setContentsMargins(0, 0, 0, 0);
    wideColumn_->setSpacing(0);
    QVBoxLayout* slotLayout = nullptr;
    widePageSlot_ = makeSlot(&slotLayout);
    rzProbe(widePageSlot_, QStringLiteral("page"));
    wideColumn_->addWidget(widePageSlot_, 1);
    row->addWidget(column, 1);
    screens_->addWidget(wide_);
}

void RZShell::buildList() {
    list_ = new QWidget;
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new RZHeader(sidebarLabel_, RZChrome::panel, closeTitle_, onClose_, std::nullopt, nullptr));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* boxHolder = new QWidget;
    auto* boxLayout = new QVBoxLayout(boxHolder);
    boxLayout->setContentsMargins(16, 6, 16, 14);
    auto* box = new RZBox;
    for (const RZSection& section : sections_) {
        const QString id = section.id;
        box->addRow(new RZListRow(section.title, section.symbol, section.attention,
                                  [this, id] { openFromList(id); }));
    }
    boxLayout->addWidget(box);
    stack->addWidget(boxHolder);
    stack->addWidget(new RZCoffeeLink(footer_, 14));
    stack->addWidget(new RZAppLine(footer_, 12));
    stack->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    screens_->addWidget(list_);
}

void RZShell::openFromList(const QString& id) {
    if (selection_.set) selection_.set(id);
    showsList_ = false;
    showScreen();
}

void RZShell::showScreen() {
    showCurrentScreen();
    // Only the screen on show counts for the shell's size, so a narrow shell is not held at the
    // width of the wide layout.
    for (int i = 0; i < screens_->count(); ++i) {
        QWidget* screen = screens_->widget(i);
        const bool current = screen == screens_->currentWidget();
        screen->setSizePolicy(current ? QSizePolicy::Expanding : QSizePolicy::Ignored,
                              current ? QSizePolicy::Expanding : QSizePolicy::Ignored);
    }
    screens_->invalidate();
}

void RZShell::showCurrentScreen() {
    if (!narrow_) {
        if (!wide_) buildWide();
        sidebar_->refreshSelection();
        screens_->setCurrentWidget(wide_);
    } else if (showsList_) {
        if (!list_) buildList();
        screens_->setCurrentWidget(list_);
        header_ = nullptr;
        page_ = nullptr;
        return;
    } else {
        if (!narrowPage_) {
            narrowPage_ = new QWidget;
            narrowColumn_ = new QVBoxLayout(narrowPage_);
            narrowColumn_->setContentsMargins(0, 0, 0, 0);
            narrowColumn_->setSpacing(0);
            QVBoxLayout* slotLayout = nullptr;
            narrowPageSlot_ = makeSlot(&slotLayout);
            narrowColumn_->addWidget(narrowPageSlot_, 1);
            screens_->addWidget(narrowPage_);
        }
        screens_->setCurrentWidget(narrowPage_);
    }
    header_ = nullptr;
    showSelection();
}

void RZShell::showSelection() {
    if (narrow_ && showsList_) return;
    const RZSection* section = selectedSection();
    const QString title = section ? section->title : QString();
    QWidget* accessory = section && accessoryBuilder_ ? accessoryBuilder_(*section) : nullptr;
    QWidget* page = section && pageBuilder_ ? pageBuilder_(*section) : nullptr;
    const bool wide = !narrow_;
    QVBoxLayout* column = wide ? wideColumn_ : narrowColumn_;
    std::optional<RZBackControl> back;
    if (!wide)
        back = RZBackControl{sidebarLabel_, [this] {
                                 showsList_ = true;
                                 showScreen();
                             }};
    auto* next =
        new RZHeader(title, wide ? chrome_ : RZChrome::panel, closeTitle_, onClose_, back, accessory);
    // The header in the current column is the first item; a header left in the other column goes with it.
    RZHeader* current = nullptr;
    if (QLayoutItem* first = column->itemAt(0))
        if (auto* h = qobject_cast<RZHeader*>(first->widget())) current = h;
    replaceHeader(column, current, next);
    header_ = next;
    fillSlot(wide ? widePageSlot_ : narrowPageSlot_, page);
    page_ = page ? page : (wide ? widePageSlot_ : narrowPageSlot_)->layout()->itemAt(0)->widget();
}

void RZShell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), RZColor::background.resolve(this));
}

} // namespace nembor
