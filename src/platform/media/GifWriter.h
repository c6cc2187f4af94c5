#pragma once

// Writes an animated GIF that loops forever. Every picture gets a palette of its own: it is
// quantised to its own 256 colours (libavfilter's palettegen on that picture alone, then
// paletteuse with the new palette) and encoded by FFmpeg's GIF encoder, which stores each palette
// as the frame's local colour table.
//
// Each picture is shown for the delay given with it, in 1/100 s, the unit of the GIF format.
// finish() drains the filter and the encoder and writes the trailer; a writer dropped without
// finish() or cancel() removes its incomplete file.
//
// A writer belongs to one thread at a time; it holds no locks.

#include "platform/media/MediaError.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

namespace nembor {

class GifWriter {
public:
    // Creates the file (replacing one already there) for pictures of width × height pixels
    // (1 to 65535 each).
    static std::expected<std::unique_ptr<GifWriter>, MediaError> create(const QString& path, int width,
                                                                        int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Adds one picture shown for `delay` hundredths of a second (1 to 65535). A picture of
    // another size is scaled to the writer's; alpha is dropped (premultiplied pictures are taken
    // as lying over black).
    std::expected<void, MediaError> appendPicture(const QImage& picture, int delay);

    // Completes the file. Fails, removing the file, when no picture was given or writing failed.
    std::expected<void, MediaError> finish();

    // Stops writing and removes the file.
    void cancel();

    std::int64_t picturesWritten() const;

private:
    struct State;
    explicit GifWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
