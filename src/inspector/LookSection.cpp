#include "inspector/LookSection.h"

#include "editor/EditorModel.h"
#include "inspector/SectionWidgets.h"
#include "model/BackgroundGradient.h"
#include "model/LookLibrary.h"
#include "platform/gui/Theme.h"
#include "settings-kit/PlainText.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

namespace {

constexpr int minimumColumn = 70;
constexpr int gap = 8;
constexpr int swatchHeight = 34;
constexpr int ringReach = 3;

QColor opaque(const RGBA& color) {
    QColor c = color.toQColor();
    c.setAlphaF(1.0f);
    return c;
}

} // namespace

bool isCurrentLook(const Look& look, const ProjectStyle& style) {
    return Look::apply(style, look.style) == style;
}

std::vector<Look> offeredLooks(const std::vector<Look>& saved) {
    std::vector<Look> looks = Look::builtIn();
    looks.insert(looks.end(), saved.begin(), saved.end());
    return looks;
}

void paintLookSwatch(QPainter& painter, const QRectF& rect, const ProjectStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.backgroundKind == BackgroundKind::color) {
        painter.fillRect(rect, opaque(style.color));
    } else {
        const BackgroundGradient& preset = BackgroundGradient::preset(style.gradient);
        QLinearGradient fill(rect.topLeft(), rect.bottomRight());
        fill.setColorAt(0, opaque(preset.start));
        fill.setColorAt(1, opaque(preset.end));
        painter.fillRect(rect, fill);
    }
    const double insetX = 30 * style.padding + 8;
    const double insetY = 20 * style.padding + 6;
    const QRectF card = rect.adjusted(insetX, insetY, -insetX, -insetY);
    if (card.width() > 0 && card.height() > 0) {
        const double radius = 3 * style.cornerRadius + 1;
        // The shadow: a few widening layers of black under the card, one point lower.
        const double shadow = std::clamp(0.4 * style.shadow, 0.0, 1.0);
        if (shadow > 0) {
            for (int i = 3; i >= 1; --i) {
                QColor layer(0, 0, 0);
                layer.setAlphaF(float(shadow / 4));
                painter.setPen(Qt::NoPen);
                painter.setBrush(layer);
                painter.drawRoundedRect(card.translated(0, 1).adjusted(-i * 0.7, -i * 0.7, i * 0.7, i * 0.7),
                                        radius + i, radius + i);
            }
        }
        QColor white(Qt::white);
        white.setAlphaF(0.92f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white);
        painter.drawRoundedRect(card, radius, radius);
    }
    painter.restore();
}

LookItem::LookItem(const Look& look, QWidget* parent) : QAbstractButton(parent), look_(look) {
    setToolTip(plainToolTip(tr("Give this video the %1 look").arg(look.name)));
    setAccessibleName(look.name);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LookItem::setCurrent(bool current) {
    if (current == current_) return;
    current_ = current;
    setAccessibleDescription(current ? tr("The video's look") : QString());
    update();
}

QSize LookItem::sizeHint() const {
    return {minimumColumn, ringReach + swatchHeight + ringReach + 4 + fontMetrics().height()};
}

QSize LookItem::minimumSizeHint() const {
    return {minimumColumn, sizeHint().height()};
}

void LookItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(ringReach, ringReach, width() - 2 * ringReach, swatchHeight);
    QPainterPath clip;
    clip.addRoundedRect(swatch, 6, 6);
    painter.save();
    painter.setClipPath(clip);
    paintLookSwatch(painter, swatch, look_.style);
    painter.restore();
    const QPalette& pal = palette();
    if (current_ || hasFocus()) {
        painter.setPen(
            QPen(current_ ? themeColor(ThemeRole::highlight, pal) : themeColor(ThemeRole::separator, pal),
                 current_ ? 2.5 : 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            swatch.adjusted(-ringReach + 1.25, -ringReach + 1.25, ringReach - 1.25, ringReach - 1.25),
            8 - 1.25, 8 - 1.25);
    }
    const QFont caption = scaledFont(font(), 0.85);
    painter.setFont(caption);
    painter.setPen(pal.color(QPalette::WindowText));
    const QRectF text(0, swatch.bottom() + ringReach + 4, width(),
                      height() - swatch.bottom() - ringReach - 4);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(caption).elidedText(look_.name, Qt::ElideRight, width()));
}

LookSection::LookSection(EditorModel& model, QWidget* parent)
    : LookSection(model, LookLibrary::shared(), parent) {}

LookSection::LookSection(EditorModel& model, LookLibrary& library, QWidget* parent)
    : QWidget(parent), model_(model), library_(library) {
    setObjectName(QStringLiteral("lookSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Looks"), this));
    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 4, 0, 4);
    gridLayout_->setHorizontalSpacing(gap);
    gridLayout_->setVerticalSpacing(gap);
    column->addWidget(grid_);
    auto* save = new QPushButton(tr("Save This Look…"), this);
    connect(save, &QPushButton::clicked, this, &LookSection::askForName);
    column->addWidget(save, 0, Qt::AlignLeading);
    column->addWidget(
        sectionNote(tr("A look sets the background, frame, zoom, cursor, captions, transitions and "
                       "font. What is in the video stays."),
                    this));

    connect(&library_, &LookLibrary::savedChanged, this, &LookSection::rebuild);
    connect(&model_, &EditorModel::styleChanged, this, &LookSection::refreshCurrent);
    rebuild();
}

void LookSection::rebuild() {
    // The rows go once control is back in the event loop: a rebuild may come from one of their own
    // menus (Delete Look) while its signal is still running.
    for (LookItem* item : items_) {
        gridLayout_->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    for (const Look& look : offeredLooks(library_.saved())) {
        auto* item = new LookItem(look, grid_);
        connect(item, &QAbstractButton::clicked, this, [this, item] { model_.applyLook(item->look()); });
        const bool saved =
            std::ranges::any_of(library_.saved(), [&](const Look& s) { return s.id == look.id; });
        if (saved) {
            item->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(item, &QWidget::customContextMenuRequested, this, [this, item](const QPoint& at) {
                // The menu belongs to the section, which outlives the rows its action rebuilds.
                auto* menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                const QUuid id = item->look().id;
                menu->addAction(tr("Delete Look"), this, [this, id] { library_.remove(id); });
                menu->popup(item->mapToGlobal(at));
            });
        }
        items_.push_back(item);
    }
    columns_ = 0;
    layoutItems();
    refreshCurrent();
}

void LookSection::layoutItems() {
    const int available = std::max(minimumColumn, grid_->width() > 0 ? grid_->width() : 260);
    const int columns = std::max(1, (available + gap) / (minimumColumn + gap));
    if (columns == columns_) return;
    columns_ = columns;
    for (LookItem* item : items_)
        gridLayout_->removeWidget(item);
    for (std::size_t i = 0; i < items_.size(); ++i)
        gridLayout_->addWidget(items_[i], int(i) / columns, int(i) % columns);
}

void LookSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void LookSection::refreshCurrent() {
    const ProjectStyle& style = model_.style();
    for (LookItem* item : items_)
        item->setCurrent(isCurrentLook(item->look(), style));
}

void LookSection::askForName() {
    if (alert_) return;
    auto* alert = new QDialog(this);
    alert->setObjectName(QStringLiteral("saveLookAlert"));
    alert->setWindowTitle(tr("Save Look"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(alert);
    auto* title = new QLabel(tr("Save Look"), alert);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    auto* message =
        new QLabel(tr("Saved looks are in every project, here and in Settings > New Projects."), alert);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* name = new QLineEdit(alert);
    name->setPlaceholderText(tr("Name"));
    name->setAccessibleName(tr("Name"));
    column->addWidget(name);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), alert);
    connect(cancel, &QPushButton::clicked, alert, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = new QPushButton(tr("Save"), alert);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, alert, &QDialog::accept);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(alert, &QDialog::accepted, this, [this, name] { library_.save(model_.style(), name->text()); });
    alert_ = alert;
    name_ = name;
    alert->open();
}

} // namespace nembor
