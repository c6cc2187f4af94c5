#pragma once

// The grid of background tiles: one per preset gradient, one for the solid colour and, for a
// project, one for its own picture (its thumbnail once it has one, else the add-picture tile that
// asks the project for a picture). Five columns; the selected tile wears the accent ring. What it
// shows is read through the binding on every refresh; a click writes through it.
//
// The picture tile's thumbnail is decoded on a worker thread at most 160 pixels on its longer
// side; a result for a file the tile no longer shows is dropped.
//
// Threads: main thread only.

#include "model/ProjectStyle.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QGridLayout;

namespace nembor {

class EditorModel;
class PictureLoader;

// Which tile a style selects.
enum class BackgroundTile { gradient, color, picture, addPicture };
struct BackgroundTileID {
    BackgroundTile tile = BackgroundTile::gradient;
    int preset = 0; // the preset's id for a gradient tile
    bool operator==(const BackgroundTileID&) const = default;
};
// The tiles of the grid in order: the presets, the solid colour, then with a project the picture
// tile when the style names a picture, else the add-picture tile.
std::vector<BackgroundTileID> backgroundTiles(const ProjectStyle& style, bool hasProject);
bool isSelected(const BackgroundTileID& tile, const ProjectStyle& style);
// The style after a click on a tile (the add-picture tile changes nothing here).
ProjectStyle clickedTile(const BackgroundTileID& tile, ProjectStyle style);

// One tile: its content, its tooltip and accessible name, and the ring while selected.
class BackgroundTileButton : public QAbstractButton {
    Q_OBJECT
public:
    BackgroundTileButton(BackgroundTileID id, QWidget* parent);
    const BackgroundTileID& id() const { return id_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setColors(const RGBA& start, const RGBA& end);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BackgroundTileID id_;
    bool selected_ = false;
    RGBA start_;
    RGBA end_;
    QImage picture_;
};

class BackgroundPicker : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<const ProjectStyle&()> read;
        std::function<void(const std::function<void(ProjectStyle&)>&)> write;
    };
    // `project` may be null (a style of no project): then there is no picture tile.
    BackgroundPicker(Binding binding, EditorModel* project, QWidget* parent = nullptr);
    // The picker over the project's own style, refreshed on a change of its look.
    static BackgroundPicker* forProject(EditorModel& model, QWidget* parent = nullptr);

    void refresh();
    const std::vector<BackgroundTileButton*>& tiles() const { return tiles_; }
    // Largest side of the decoded thumbnail, in pixels.
    static constexpr int thumbnailPixels = 160;

Q_SIGNALS:
    // The picture tile's thumbnail arrived (or the file could not be read).
    void thumbnailLoaded();

private:
    void rebuild(const std::vector<BackgroundTileID>& ids);
    void clicked(const BackgroundTileID& id);
    void showThumbnail(const QImage& picture);

    Binding binding_;
    EditorModel* project_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<BackgroundTileID> shown_;
    std::vector<BackgroundTileButton*> tiles_;
    PictureLoader* thumbnail_ = nullptr;
};

} // namespace nembor
