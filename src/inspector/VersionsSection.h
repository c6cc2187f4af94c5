#pragma once

// The versions block of the export footer: which output shapes an export makes (landscape 16:9,
// vertical 9:16, square 1:1), which of them the preview shows, whether the frame of a tall or
// square version follows the cursor and the zoom, and a frame keyframe at the playhead. The chosen
// shapes and the follow switch are style edits (undoable); the preview shape is the editor
// model's view state.
//
// Threads: main thread only.

#include "model/FrameShape.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace nembor {

class EditorModel;
struct ProjectStyle;

// What the section shows for a style and a preview shape.
struct VersionsLayout {
    std::array<bool, 3> chosen{};            // per shape, landscape, vertical, square
    std::array<bool, 3> locked{};            // the toggle of the only chosen shape cannot be turned off
    std::vector<FrameShape> previewSegments; // empty: no "Preview" picker
    FrameShape previewed = FrameShape::landscape;
    bool showsFollow = false;
    bool showsKeyframe = false;

    bool operator==(const VersionsLayout&) const = default;
};
VersionsLayout versionsLayout(const ProjectStyle& style, const std::optional<FrameShape>& previewShape);
// The fixed label of a preview segment: "16:9", "9:16", "1:1".
QString previewSegmentLabel(FrameShape shape);

class VersionsSection : public QWidget {
    Q_OBJECT
public:
    explicit VersionsSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    EditorModel& model_;
    std::array<QCheckBox*, 3> shapes_{};
    QWidget* preview_ = nullptr;
    QButtonGroup* previewGroup_ = nullptr;
    std::array<QToolButton*, 3> segments_{};
    QCheckBox* follow_ = nullptr;
    QWidget* keyframe_ = nullptr;
};

} // namespace nembor
