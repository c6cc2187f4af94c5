#pragma once

// The sheet that lists every recordable window as a card (its picture, icon and title) so the
// person can pick one to record, or to capture a guide's steps from. Picking a card calls onPick with that
// window; "Cancel" or Escape calls onCancel. The picker never closes itself: its host does.
//
// When first shown it reads the window list (a spinner until then; a sentence about the missing
// permission when the list is empty or cannot be read), then takes the windows' pictures one at a
// time in list order, each card showing its picture as soon as it arrives. A card can be picked
// before its picture has come, or when its picture failed.
//
// Its colours follow the appearance: they are taken again whenever the palette changes.
//
// Threads: main thread only; the work runs on the event loop between other events.

#include "recording/CaptureSources.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <expected>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QGridLayout;
class QScrollArea;

namespace nembor {

class WindowCard;

// The order of the cards: by application name, then title (neither minding case), then window
// id. The order in which the X server stacks the windows changes with every click on one, so a
// card would move between two openings of the picker; this one stays put.
void orderForPicking(std::vector<WindowChoice>& windows);

// Where the picker gets its windows and their pictures.
struct WindowPickerSources {
    std::function<std::expected<std::vector<WindowChoice>, CaptureError>()> loadWindows;
    std::function<std::expected<QImage, CaptureError>(const WindowChoice&)> thumbnail;

    // The X server's windows (loadCaptureSources, in orderForPicking) and pictures
    // (captureWindowThumbnail).
    static WindowPickerSources system();
};

class WindowPicker : public QWidget {
    Q_OBJECT

public:
    // What the chosen window is for: a recording, or a guide whose steps are taken from it.
    enum class Purpose { record, guide };

    WindowPicker(std::function<void(const WindowChoice&)> onPick, std::function<void()> onCancel,
                 WindowPickerSources sources = WindowPickerSources::system(), QWidget* parent = nullptr,
                 Purpose purpose = Purpose::record);
    ~WindowPicker() override;

    bool isLoading() const { return loading_; }
    const std::vector<WindowChoice>& windows() const { return windows_; }
    std::vector<WindowCard*> cards() const { return cards_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors();
    void load();
    void loadThumbnail(std::size_t index);
    void placeCards();

    std::function<void(const WindowChoice&)> onPick_;
    std::function<void()> onCancel_;
    WindowPickerSources sources_;
    std::vector<WindowChoice> windows_;
    QHash<std::uint32_t, QPixmap> thumbnails_;
    bool loading_ = true;
    bool started_ = false;

    QScrollArea* scroll_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* purpose_ = nullptr; // the line under the heading of a guide's picker
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::vector<WindowCard*> cards_;
    int columns_ = 0;
};

} // namespace nembor
