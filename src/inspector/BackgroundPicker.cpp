#include "inspector/BackgroundPicker.h"

#include "inspector/PictureLoader.h"

#include "editor/EditorModel.h"
#include "model/BackgroundGradient.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace nembor {

namespace {

constexpr int tileHeight = 30;
constexpr int tileMinWidth = 36;
constexpr int tileMaxWidth = 44;
constexpr int ringReach = 4; // the ring lies this far beyond the tile
constexpr int columns = 5;
constexpr int tileGap = 10; // between tiles, rings not counted

QString tooltip(const BackgroundTileID& id) {
    switch (id.tile) {
    case BackgroundTile::gradient:
        for (const BackgroundGradient& preset : BackgroundGradient::presets())
            if (preset.id == id.preset) return preset.name;
        return {};
    case BackgroundTile::color:
        return QCoreApplication::translate("BackgroundPicker", "Solid color", "Background tile");
    case BackgroundTile::picture:
        return QCoreApplication::translate("BackgroundPicker", "Wallpaper",
                                           "Background tile: the project's picture");
    case BackgroundTile::addPicture:
        return QCoreApplication::translate("BackgroundPicker", "Use a picture of your own",
                                           "Background tile");
    }
    return {};
}

QColor opaque(const RGBA& color) {
    QColor c = color.toQColor();
    c.setAlphaF(1.0f);
    return c;
}

} // namespace

std::vector<BackgroundTileID> backgroundTiles(const ProjectStyle& style, bool hasProject) {
    std::vector<BackgroundTileID> tiles;
    for (const BackgroundGradient& preset : BackgroundGradient::presets())
        tiles.push_back({BackgroundTile::gradient, preset.id});
    tiles.push_back({BackgroundTile::color, 0});
    if (hasProject)
        tiles.push_back({style.wallpaper ? BackgroundTile::picture : BackgroundTile::addPicture, 0});
    return tiles;
}

bool isSelected(const BackgroundTileID& tile, const ProjectStyle& style) {
    switch (tile.tile) {
    case BackgroundTile::gradient:
        return style.backgroundKind == BackgroundKind::gradient && style.gradient == tile.preset;
    case BackgroundTile::color:
        return style.backgroundKind == BackgroundKind::color;
    case BackgroundTile::picture:
        return style.backgroundKind == BackgroundKind::wallpaper;
    case BackgroundTile::addPicture:
        return false;
    }
    return false;
}

ProjectStyle clickedTile(const BackgroundTileID& tile, ProjectStyle style) {
    switch (tile.tile) {
    case BackgroundTile::gradient:
        style.backgroundKind = BackgroundKind::gradient;
        style.gradient = tile.preset;
        break;
    case BackgroundTile::color:
        style.backgroundKind = BackgroundKind::color;
        break;
    case BackgroundTile::picture:
        style.backgroundKind = BackgroundKind::wallpaper;
        break;
    case BackgroundTile::addPicture:
        break;
    }
    return style;
}

BackgroundTileButton::BackgroundTileButton(BackgroundTileID id, QWidget* parent)
    : QAbstractButton(parent), id_(id) {
    setToolTip(tooltip(id));
    setAccessibleName(tooltip(id));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BackgroundTileButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QCoreApplication::translate("BackgroundPicker", "Selected")
                                      : QString());
    update();
}

void BackgroundTileButton::setColors(const RGBA& start, const RGBA& end) {
    if (start == start_ && end == end_) return;
    start_ = start;
    end_ = end;
    update();
}

void BackgroundTileButton::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QSize BackgroundTileButton::sizeHint() const {
    return {tileMaxWidth + 2 * ringReach, tileHeight + 2 * ringReach};
}

QSize BackgroundTileButton::minimumSizeHint() const {
    return {tileMinWidth + 2 * ringReach, tileHeight + 2 * ringReach};
}

void BackgroundTileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const qreal width = std::clamp<qreal>(this->width() - 2 * ringReach, tileMinWidth, tileMaxWidth);
    const QRectF tile((this->width() - width) / 2, ringReach, width, tileHeight);
    QPainterPath shape;
    shape.addRoundedRect(tile, 7, 7);
    painter.save();
    painter.setClipPath(shape);
    switch (id_.tile) {
    case BackgroundTile::gradient: {
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, opaque(start_));
        fill.setColorAt(1, opaque(end_));
        painter.fillRect(tile, fill);
        break;
    }
    case BackgroundTile::color: {
        painter.fillRect(tile, opaque(start_));
        QColor mark(Qt::white);
        mark.setAlphaF(0.8f);
        const QPixmap symbol = symbolPixmap(QStringLiteral("eyedropper"), 12, mark);
        painter.drawPixmap(QPointF(tile.center().x() - 6, tile.center().y() - 6), symbol);
        break;
    }
    case BackgroundTile::picture:
        painter.fillRect(tile, themeColor(ThemeRole::hover, pal));
        if (!picture_.isNull()) painter.drawImage(tile, picture_);
        break;
    case BackgroundTile::addPicture: {
        painter.fillRect(tile, themeColor(ThemeRole::hover, pal));
        const QPixmap symbol =
            symbolPixmap(QStringLiteral("plus"), 14, themeColor(ThemeRole::secondaryText, pal));
        painter.drawPixmap(QPointF(tile.center().x() - 7, tile.center().y() - 7), symbol);
        break;
    }
    }
    painter.restore();
    const QRectF ring =
        tile.adjusted(-ringReach + 1.25, -ringReach + 1.25, ringReach - 1.25, ringReach - 1.25);
    if (selected_) {
        painter.setPen(QPen(themeColor(ThemeRole::highlight, pal), 2.5));
        painter.drawRoundedRect(ring, 9 - 1.25, 9 - 1.25);
    } else if (hasFocus()) {
        painter.setPen(QPen(themeColor(ThemeRole::separator, pal), 1.5));
        painter.drawRoundedRect(ring, 9 - 1.25, 9 - 1.25);
    }
}

BackgroundPicker::BackgroundPicker(Binding binding, EditorModel* project, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), project_(project) {
    setObjectName(QStringLiteral("backgroundPicker"));
    setAccessibleName(tr("Background"));
    thumbnail_ = new PictureLoader(thumbnailPixels, this);
    connect(thumbnail_, &PictureLoader::loaded, this, &BackgroundPicker::showThumbnail);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 4 - ringReach / 2, 0, 4 - ringReach / 2);
    grid_->setHorizontalSpacing(tileGap - 2 * ringReach);
    grid_->setVerticalSpacing(tileGap - 2 * ringReach);
    refresh();
}

BackgroundPicker* BackgroundPicker::forProject(EditorModel& model, QWidget* parent) {
    Binding binding;
    binding.read = [&model]() -> const ProjectStyle& { return model.style(); };
    binding.write = [&model](const std::function<void(ProjectStyle&)>& change) { model.changeStyle(change); };
    auto* picker = new BackgroundPicker(std::move(binding), &model, parent);
    connect(&model, &EditorModel::styleFieldsChanged, picker, [picker](StyleFields fields) {
        if (fields & StyleField::look) picker->refresh();
    });
    return picker;
}

void BackgroundPicker::refresh() {
    const ProjectStyle& style = binding_.read();
    const auto ids = backgroundTiles(style, project_ != nullptr);
    if (ids != shown_) rebuild(ids);
    const auto& presets = BackgroundGradient::presets();
    for (BackgroundTileButton* tile : tiles_) {
        tile->setSelected(isSelected(tile->id(), style));
        if (tile->id().tile == BackgroundTile::gradient) {
            for (const BackgroundGradient& preset : presets)
                if (preset.id == tile->id().preset) tile->setColors(preset.start, preset.end);
        } else if (tile->id().tile == BackgroundTile::color) {
            tile->setColors(style.color, style.color);
        }
    }
    // The picture tile shows the file the style names, loaded anew when that changes.
    QString folder, name;
    if (project_ && style.wallpaper) {
        folder = project_->packageURL();
        name = *style.wallpaper;
    }
    thumbnail_->load(folder, name);
}

void BackgroundPicker::rebuild(const std::vector<BackgroundTileID>& ids) {
    // The tiles are rebuilt by clicks on them: each goes once its click has ended.
    for (BackgroundTileButton* tile : tiles_) {
        grid_->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    shown_ = ids;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* tile = new BackgroundTileButton(ids[i], this);
        if (ids[i].tile == BackgroundTile::picture) tile->setPicture(thumbnail_->picture());
        connect(tile, &QAbstractButton::clicked, this, [this, id = ids[i]] { clicked(id); });
        grid_->addWidget(tile, int(i) / columns, int(i) % columns);
        tiles_.push_back(tile);
    }
}

void BackgroundPicker::clicked(const BackgroundTileID& id) {
    if (id.tile == BackgroundTile::addPicture) {
        if (project_) project_->chooseWallpaper(window());
        return;
    }
    binding_.write([&id](ProjectStyle& style) { style = clickedTile(id, std::move(style)); });
}

void BackgroundPicker::showThumbnail(const QImage& picture) {
    for (BackgroundTileButton* tile : tiles_)
        if (tile->id().tile == BackgroundTile::picture) tile->setPicture(picture);
    Q_EMIT thumbnailLoaded();
}

} // namespace nembor
