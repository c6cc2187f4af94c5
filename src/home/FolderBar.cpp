#include "home/FolderBar.h"

#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"
#include "window-kit/ThemeFollower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace nembor {

namespace {

// A label that shortens its text in the middle to its width.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    void setFullText(const QString& text) {
        full_ = text;
        setAccessibleName(text);
        setToolTip(plainToolTip(text));
        elide();
    }
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_) + 4, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, width()))); }
    QString full_;
};

// A button drawn as a link: its title alone, in the link colour of the appearance it is shown in,
// read each time it paints (so it follows a change of appearance whatever the palette it was made
// with), and the focus frame while it has the keyboard focus.
class LinkButton : public QPushButton {
public:
    LinkButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics = fontMetrics();
        return {metrics.horizontalAdvance(text()) + 2 * paddingX, metrics.height() + 2 * paddingY};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = isEnabled() ? themeColor(ThemeRole::link, palette())
                                    : palette().color(QPalette::Disabled, QPalette::ButtonText);
        if (isDown()) colour.setAlphaF(0.7f);
        painter.setPen(colour);
        painter.drawText(rect().adjusted(paddingX, paddingY, -paddingX, -paddingY), Qt::AlignCenter, text());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

private:
    static constexpr int paddingX = 4;
    static constexpr int paddingY = 2;
};

QHBoxLayout* row(QWidget* widget, int spacing, QMargins margins) {
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace

QPushButton* FolderBar::linkButton(const QString& title, QWidget* parent) {
    return new LinkButton(title, parent);
}

FolderBar::FolderBar(StorageLocations& locations, ProjectLibrary& library, Actions actions, QWidget* parent)
    : QWidget(parent), locations_(locations), library_(library), actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* folderRow = new QWidget(this);
    auto* folderLayout = row(folderRow, 8, {24, 10, 24, 10});
    folderIcon_ = new QLabel(folderRow);
    auto* text = new MiddleElidedLabel(folderRow);
    folderText_ = text;
    folderText_->setObjectName(QStringLiteral("folderText"));
    spinner_ = new QProgressBar(folderRow);
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 8);
    //: Accessible name of the spinner while the library is being listed
    spinner_->setAccessibleName(tr("Loading projects"));
    auto* show = linkButton(tr("Show in Folder"), folderRow);
    change_ = linkButton(QString(), folderRow);
    folderLayout->addWidget(folderIcon_);
    folderLayout->addWidget(folderText_, 1);
    folderLayout->addWidget(spinner_);
    folderLayout->addStretch(0);
    folderLayout->addWidget(show);
    folderLayout->addWidget(change_);
    column->addWidget(folderRow);
    connect(show, &QPushButton::clicked, this, [this] {
        if (actions_.openFolder) actions_.openFolder(locations_.projectsFolder());
    });
    connect(change_, &QPushButton::clicked, this, [this] {
        if (actions_.showStorageSettings) actions_.showStorageSettings();
    });

    hint_ = new QWidget(this);
    auto* hintLayout = row(hint_, 10, {24, 0, 24, 8});
    hintIcon_ = new QLabel(hint_);
    auto* hintText =
        new QLabel(tr("Projects from earlier versions are in your Videos folder, in Kavrel Nembor. To "
                      "keep working with them, choose that folder."),
                   hint_);
    hintText->setWordWrap(true);
    auto* choose = linkButton(tr("Choose Folder…"), hint_);
    choose->setObjectName(QStringLiteral("hintChoose"));
    //: Accessible name of the hint's button that chooses the folder of earlier versions
    choose->setAccessibleName(tr("Choose Folder of Earlier Versions"));
    auto* notNow = linkButton(tr("Not Now"), hint_);
    hintLayout->addWidget(hintIcon_, 0, Qt::AlignTop);
    hintLayout->addWidget(hintText, 1);
    hintLayout->addWidget(choose);
    hintLayout->addWidget(notNow);
    column->addWidget(hint_);
    connect(choose, &QPushButton::clicked, this, &FolderBar::chooseEarlierFolder);
    connect(notNow, &QPushButton::clicked, this, [this] { locations_.dismissEarlierProjectsHint(); });

    problemRow_ = new QWidget(this);
    auto* problemLayout = row(problemRow_, 6, {24, 0, 24, 8});
    problemIcon_ = new QLabel(problemRow_);
    problem_ = new QLabel(problemRow_);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    followThemeColor(problem_, QPalette::WindowText, ThemeRole::attention);
    problemLayout->addWidget(problemIcon_, 0, Qt::AlignTop);
    problemLayout->addWidget(problem_, 1);
    column->addWidget(problemRow_);

    for (auto signal : {&StorageLocations::projectsFolderChanged, &StorageLocations::problemChanged,
                        &StorageLocations::showsEarlierProjectsHintChanged})
        connect(&locations_, signal, this, &FolderBar::refresh);
    connect(&library_, &ProjectLibrary::loadingChanged, this, &FolderBar::refresh);
    refresh();
}

FolderBarState FolderBar::state() const {
    return folderBarState({locations_.usesDefaultProjectsFolder(),
                           locations_.displayPath(locations_.projectsFolder()), library_.loading(),
                           locations_.showsEarlierProjectsHint(), locations_.problem()});
}

void FolderBar::refresh() {
    const FolderBarState s = state();
    static_cast<MiddleElidedLabel*>(folderText_)->setFullText(s.folderText);
    change_->setText(s.changeButtonTitle);
    spinner_->setVisible(s.showsSpinner);
    hint_->setVisible(s.showsHint);
    problemRow_->setVisible(s.problem.has_value());
    problem_->setText(s.problem.value_or(QString()));
    const QColor secondary = themeColor(ThemeRole::secondaryText, palette());
    const QColor attention = themeColor(ThemeRole::attention, palette());
    folderIcon_->setPixmap(symbolPixmap(QStringLiteral("folder"), 14, secondary));
    hintIcon_->setPixmap(symbolPixmap(QStringLiteral("info.circle"), 14, secondary));
    problemIcon_->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 14, attention));
}

void FolderBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refresh();
}

void FolderBar::chooseEarlierFolder() {
    locations_.choose(StorageLocations::Kind::projects, window(), locations_.earlierProjectsFolder());
}

} // namespace nembor
