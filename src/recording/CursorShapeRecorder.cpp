#include "recording/CursorShapeRecorder.h"

#include "platform/image/ImageFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>

namespace nembor {

namespace {
constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;
} // namespace

CursorShapeRecorder::CursorShapeRecorder() {
    cursor_ = [this]() -> std::optional<CursorImage> {
        if (!source_) {
            auto opened = CursorSource::open();
            if (!opened) return std::nullopt;
            source_ = std::move(*opened);
        }
        return source_->current();
    };
}

CursorShapeRecorder::CursorShapeRecorder(Cursor cursor) : cursor_(std::move(cursor)) {}
CursorShapeRecorder::~CursorShapeRecorder() = default;

void CursorShapeRecorder::start() {
    if (timer_) return;
    poll();
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(pollMilliseconds);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { poll(); });
    timer_->start();
}

void CursorShapeRecorder::stop() {
    timer_.reset();
}

void CursorShapeRecorder::poll() {
    const std::optional<CursorImage> cursor = cursor_ ? cursor_() : std::nullopt;
    if (!cursor) return;
    const auto print = fingerprint(*cursor);
    if (!print) return;
    int index = -1;
    if (!CursorSource::isArrowName(cursor->name)) {
        if (const auto it = known_.find(*print); it != known_.end()) {
            index = it->second;
        } else {
            auto shot = snapshot(*cursor, QStringLiteral("cursor-%1.png").arg(shapes_.size()));
            if (!shot) return;
            shapes_.push_back(std::move(*shot));
            index = int(shapes_.size()) - 1;
            known_.emplace(*print, index);
        }
    }
    if (!current_ || *current_ != index) {
        current_ = index;
        changes_.push_back(CursorShapeChange{uptimeSeconds(), index});
    }
}

std::vector<CursorShape> CursorShapeRecorder::shapeRecords() const {
    std::vector<CursorShape> out;
    out.reserve(shapes_.size());
    for (const Shape& s : shapes_)
        out.push_back(s.shape);
    return out;
}

std::optional<std::uint64_t> CursorShapeRecorder::fingerprint(const CursorImage& cursor) {
    const QImage& image = cursor.image;
    if (image.isNull()) return std::nullopt;
    std::uint64_t h = fnvOffset;
    const auto mixWord = [&h](std::int64_t value) { h = (h ^ std::uint64_t(value)) * fnvPrime; };
    mixWord(std::int64_t(std::trunc(cursor.hotSpot.x() * 100.0)));
    mixWord(std::int64_t(std::trunc(cursor.hotSpot.y() * 100.0)));
    mixWord(image.width());
    mixWord(image.height());
    const int rowBytes = image.width() * 4;
    for (int row = 0; row < image.height(); ++row) {
        const uchar* bytes = image.constScanLine(row);
        for (int i = 0; i < rowBytes; ++i)
            h = (h ^ bytes[i]) * fnvPrime;
    }
    return h;
}

std::optional<CursorShapeRecorder::Shape> CursorShapeRecorder::snapshot(const CursorImage& cursor,
                                                                        const QString& file) {
    // Points are pixels here, so the picture is the cursor's own, at its own size.
    if (cursor.image.isNull() || !(cursor.image.width() > 0)) return std::nullopt;
    Shape shot;
    shot.shape = CursorShape{file, double(cursor.image.width()), double(cursor.image.height()),
                             double(cursor.hotSpot.x()), double(cursor.hotSpot.y())};
    shot.image = cursor.image;
    return shot;
}

std::expected<void, FileError> CursorShapeRecorder::writeImages(const QString& folder) const {
    for (const Shape& s : shapes_) {
        auto written = writeImageFile(s.image, QDir(folder).filePath(s.shape.file), "png");
        if (!written) return written;
    }
    return {};
}

} // namespace nembor
