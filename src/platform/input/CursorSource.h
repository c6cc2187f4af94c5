#pragma once

// The cursor shape that the X server shows now, through XFixes: its picture, hot spot and the
// name it was created under ("left_ptr", "text", ...) when the program that made it gave one.
//
// Made, used and destroyed on one thread (the main thread).

#include "platform/input/InputEvents.h"

#include <QImage>
#include <QPoint>

#include <expected>
#include <memory>
#include <optional>

namespace nembor {

struct CursorImage {
    QImage image;             // premultiplied ARGB, one pixel per point
    QPoint hotSpot;           // from the picture's top-left corner
    QString name;             // empty when the cursor has none
    std::uint32_t serial = 0; // the server's number for this cursor picture
};

class CursorSource {
public:
    static std::expected<std::unique_ptr<CursorSource>, InputError> open();
    ~CursorSource();
    CursorSource(const CursorSource&) = delete;
    CursorSource& operator=(const CursorSource&) = delete;

    // The cursor in force, or none when the server gives none. The picture is fetched again only
    // after the server reported a cursor change, so asking often costs little.
    std::optional<CursorImage> current();

    // Names of the standard arrow in the X cursor themes.
    static bool isArrowName(const QString& name);

    struct Impl;

private:
    explicit CursorSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace nembor
