#pragma once

// Notes, twenty times a second during a video recording, which cursor shape the screen shows:
// every distinct shape gets an index (in order of first appearance) and keeps one picture, and
// every change of the shape in force is noted with its time (seconds of the host clock, raw). The
// standard arrow is index -1 and has no picture.
//
// Main thread only: the poll timer runs on the Qt event loop.

#include "model/PointerLog.h"
#include "platform/core/Files.h"
#include "platform/input/CursorSource.h"

#include <QImage>
#include <QTimer>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace nembor {

class CursorShapeRecorder {
public:
    // The cursor in force now, or none.
    using Cursor = std::function<std::optional<CursorImage>()>;

    struct Shape {
        CursorShape shape;
        QImage image;
    };

    // Reads the X server's cursor.
    CursorShapeRecorder();
    // Reads the cursor from elsewhere (tests, the sample project).
    explicit CursorShapeRecorder(Cursor cursor);
    ~CursorShapeRecorder();
    CursorShapeRecorder(const CursorShapeRecorder&) = delete;
    CursorShapeRecorder& operator=(const CursorShapeRecorder&) = delete;

    // Polls at once, then every 0.05 s. Nothing when already running.
    void start();
    // Stops polling; the shape in force is remembered, so a later start notes a change only when
    // the shape really differs.
    void stop();
    bool running() const { return timer_ != nullptr; }
    void poll();

    const std::vector<Shape>& shapes() const { return shapes_; }
    const std::vector<CursorShapeChange>& changes() const { return changes_; }
    // The shapes without their pictures, as the pointer log stores them.
    std::vector<CursorShape> shapeRecords() const;

    // FNV-1a (64 bit) of the hot spot (in hundredths of a point, cut toward zero), the picture's
    // pixel size and its pixel bytes; none for a cursor without a picture.
    static std::optional<std::uint64_t> fingerprint(const CursorImage& cursor);
    // The shape record and picture of a cursor under the given file name; none for a cursor
    // without a picture.
    static std::optional<Shape> snapshot(const CursorImage& cursor, const QString& file);

    // Writes every picture as its PNG file into the folder. Stops at the first failure; files
    // written before it stay.
    std::expected<void, FileError> writeImages(const QString& folder) const;

    static constexpr int pollMilliseconds = 50;

private:
    Cursor cursor_;
    std::unique_ptr<CursorSource> source_;
    std::vector<Shape> shapes_;
    std::vector<CursorShapeChange> changes_;
    std::unordered_map<std::uint64_t, int> known_;
    std::optional<int> current_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace nembor
