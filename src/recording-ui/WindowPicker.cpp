#include "recording-ui/WindowPicker.h"

#include "recording-ui/WindowCard.h"
#include "settings-kit/RZStyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

namespace {

constexpr int minColumn = 180;
constexpr int maxColumn = 220;
constexpr int gap = 16;
constexpr int gridMargin = 20;

QString translated(const char* text) {
    return QCoreApplication::translate("WindowPicker", text);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

// A widget inside a fixed margin.
QWidget* padded(QWidget* inner, int margin, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(inner);
    return box;
}

} // namespace

void orderForPicking(std::vector<WindowChoice>& windows) {
    std::ranges::stable_sort(windows, [](const WindowChoice& a, const WindowChoice& b) {
        for (const auto& [x, y] : {std::pair{&a.appName, &b.appName}, std::pair{&a.title, &b.title}})
            for (const Qt::CaseSensitivity sensitivity : {Qt::CaseInsensitive, Qt::CaseSensitive})
                if (const int order = x->compare(*y, sensitivity); order != 0) return order < 0;
        return a.id() < b.id();
    });
}

WindowPickerSources WindowPickerSources::system() {
    WindowPickerSources sources;
    sources.loadWindows = []() -> std::expected<std::vector<WindowChoice>, CaptureError> {
        auto loaded = loadCaptureSources();
        if (!loaded) return std::unexpected(loaded.error());
        orderForPicking(loaded->second);
        return std::move(loaded->second);
    };
    sources.thumbnail = [](const WindowChoice& choice) { return captureWindowThumbnail(choice.window); };
    return sources;
}

WindowPicker::WindowPicker(std::function<void(const WindowChoice&)> onPick, std::function<void()> onCancel,
                           WindowPickerSources sources, QWidget* parent, Purpose purpose)
    : QWidget(parent), onPick_(std::move(onPick)), onCancel_(std::move(onCancel)),
      sources_(std::move(sources)) {
    setObjectName(QStringLiteral("windowPicker"));
    setFixedSize(760, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const bool guide = purpose == Purpose::guide;
    //: Heading of the sheet that lists the windows a guide's steps can be captured from
    const QString guideHeading = translated("Choose a Window to Capture");
    //: Heading of the sheet that lists the windows that can be recorded
    const QString recordHeading = translated("Choose a Window to Record");
    auto* heading = new QLabel(guide ? guideHeading : recordHeading, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(rzSystemFont(13, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, 14, 0, guide ? 4 : 14);
    column->addWidget(heading);
    if (guide) {
        purpose_ = new QLabel(
            //: Under the heading of the window picker of a guide: what the chosen window is for
            translated("Your clicks in the window you choose become the guide's steps."), this);
        purpose_->setObjectName(QStringLiteral("purpose"));
        purpose_->setAlignment(Qt::AlignCenter);
        purpose_->setWordWrap(true);
        purpose_->setContentsMargins(20, 0, 20, 14);
        column->addWidget(purpose_);
    }
    column->addWidget(divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);

    spinner_ = new QProgressBar(content);
    spinner_->setObjectName(QStringLiteral("spinner"));
    spinner_->setRange(0, 0); // busy
    spinner_->setTextVisible(false);
    spinner_->setMaximumWidth(160);
    auto* spinnerBox = padded(spinner_, 40, content);
    spinnerBox->layout()->setAlignment(spinner_, Qt::AlignHCenter);
    contentColumn->addWidget(spinnerBox);

    empty_ = new QLabel(
        //: Shown in the window picker when no window can be recorded
        translated("No windows found. Recording needs access to the screen through an X11 session."),
        content);
    empty_->setObjectName(QStringLiteral("noWindows"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    auto* emptyBox = padded(empty_, 40, content);
    contentColumn->addWidget(emptyBox);
    emptyBox->hide();

    grid_ = new QWidget(content);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(gridMargin, gridMargin, gridMargin, gridMargin);
    gridLayout_->setHorizontalSpacing(gap);
    gridLayout_->setVerticalSpacing(gap);
    contentColumn->addWidget(grid_);
    contentColumn->addStretch(1);
    scroll_->setWidget(content);
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);

    column->addWidget(divider(this));
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(14, 14, 14, 14);
    bottom->addStretch(1);
    //: Button of the window picker that closes it without recording
    auto* cancel = new QPushButton(translated("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    bottom->addWidget(cancel);
    column->addLayout(bottom);
    applyColors();
}

// The dividers and the sentence take their colours from the appearance the picker is in now.
void WindowPicker::applyColors() {
    const auto recolor = [](QWidget* widget, QColor color) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        widget->setPalette(palette);
    };
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("divider"), Qt::FindDirectChildrenOnly))
        recolor(line, RZColor::separator.resolve(this));
    recolor(empty_, RZColor::secondaryText.resolve(this));
    if (purpose_) recolor(purpose_, RZColor::secondaryText.resolve(this));
}

void WindowPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColors();
}

WindowPicker::~WindowPicker() = default;

void WindowPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // After the sheet has drawn its spinner.
    QTimer::singleShot(0, this, &WindowPicker::load);
}

void WindowPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCancel_) onCancel_();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowPicker::load() {
    auto loaded = sources_.loadWindows ? sources_.loadWindows()
                                       : std::expected<std::vector<WindowChoice>, CaptureError>{};
    windows_ = loaded ? std::move(*loaded) : std::vector<WindowChoice>{};
    loading_ = false;
    spinner_->parentWidget()->hide();
    empty_->parentWidget()->setVisible(windows_.empty());

    for (const WindowChoice& choice : windows_) {
        auto* card = new WindowCard(choice, minColumn, grid_);
        const std::uint32_t id = choice.id();
        connect(card, &WindowCard::clicked, this, [this, id] {
            for (const WindowChoice& w : windows_)
                if (w.id() == id && onPick_) return onPick_(w);
        });
        cards_.push_back(card);
    }
    columns_ = 0;
    placeCards();
    scroll_->verticalScrollBar()->setValue(0);
    QTimer::singleShot(0, this, [this] { loadThumbnail(0); });
}

void WindowPicker::loadThumbnail(std::size_t index) {
    if (index >= windows_.size() || !sources_.thumbnail) return;
    if (auto picture = sources_.thumbnail(windows_[index]); picture && !picture->isNull()) {
        const QPixmap pixmap = QPixmap::fromImage(*picture);
        thumbnails_.insert(windows_[index].id(), pixmap);
        cards_[index]->setThumbnail(pixmap);
    }
    QTimer::singleShot(0, this, [this, index] { loadThumbnail(index + 1); });
}

bool WindowPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) placeCards();
    return QWidget::eventFilter(watched, event);
}

void WindowPicker::placeCards() {
    if (cards_.empty()) return;
    // Adaptive columns: as many of at least 180 px as fit, widened up to 220 px.
    const int room = std::max(minColumn, scroll_->viewport()->width() - 2 * gridMargin);
    const int columns = std::max(1, (room + gap) / (minColumn + gap));
    const int width = std::clamp((room - (columns - 1) * gap) / columns, minColumn, maxColumn);
    if (columns == columns_ && cards_.front()->width() == width) return;
    columns_ = columns;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        gridLayout_->removeWidget(cards_[i]);
        cards_[i]->setCardWidth(width);
        gridLayout_->addWidget(cards_[i], int(i) / columns, int(i) % columns,
                               Qt::AlignHCenter | Qt::AlignTop);
    }
}

} // namespace nembor
