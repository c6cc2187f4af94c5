#pragma once

// Where the person is in a camera picture, found on this computer: two small selfie-segmentation
// networks (a landscape one with a 256 × 144 input and a square one with a 256 × 256 input), kept as
// ONNX graphs in the resources folder's "PersonSegmentation" and run by OpenCV's dnn module. Nothing
// leaves the computer.
//
// Two quality levels:
// - fast: the landscape network on the whole picture, its mask scaled up to the picture;
// - balanced: the same pass, then the square network on a square around the person it found, and
//   the mask refined along the picture's edges (a guided filter with the picture as the guide).
//   It only moves the outline: where the landscape pass is sure of the person, the person stays.
// Both keep the person alone: what the landscape pass finds apart from them, small beside them,
// is left out.
//
// The graphs' bytes are read once per folder and process; each segmenter makes its own networks and
// keeps its working buffers from one picture to the next. A segmenter belongs to one thread at a
// time: ofThisThread() gives each thread its own.

#include "platform/vision/VisionError.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

namespace nembor {

class PersonSegmenter {
public:
    enum class Quality { fast, balanced };
    enum class Network { landscape, square };

    // The folder the networks are read from: the one given to useModelFolder(), else the resources
    // folder's "PersonSegmentation" (see platform/core/AppEnvironment.h).
    static QString modelFolder();
    // Makes ofThisThread() read the networks from `folder` from now on; an empty folder goes back
    // to the default. Any thread.
    static void useModelFolder(const QString& folder);

    // The file of a network inside a model folder.
    static QString fileName(Network network);
    // The picture size a network takes.
    static QSize inputSize(Network network);

    // Reads both networks of `folder`; fails, naming the file, when one is missing or is no graph
    // the networks' reader can run.
    static std::expected<PersonSegmenter, VisionError> open(const QString& folder);

    // The calling thread's segmenter over modelFolder(), opened the first time the thread asks
    // (and again after useModelFolder()); null when the networks cannot be read, in which case
    // the folder is not tried again until useModelFolder() names one. Lives as long as the thread.
    static PersonSegmenter* ofThisThread();

    PersonSegmenter(PersonSegmenter&&) noexcept;
    PersonSegmenter& operator=(PersonSegmenter&&) noexcept;
    ~PersonSegmenter();

    // The person's mask over `picture`: an 8-bit grey picture of the same size, 255 where the person
    // is and 0 where the background is, softened with a Gaussian of `softness` pixels (none at 0).
    // Fails for a picture of one pixel or less in either direction and when a network fails. The
    // returned picture shares the segmenter's own mask picture: a caller that keeps it past the
    // next call leaves that call to make a new one.
    std::expected<QImage, VisionError> mask(const QImage& picture, Quality quality, double softness = 0);

    // The network's own output for `input`, a picture of exactly inputSize(network): one value 0-1
    // per pixel, row by row. Its input is the picture's red, green and blue values scaled to 0-1.
    std::expected<std::vector<float>, VisionError> networkOutput(Network network, const QImage& input);

private:
    struct State;
    explicit PersonSegmenter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
