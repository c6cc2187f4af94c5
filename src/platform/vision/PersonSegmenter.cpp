#include "platform/vision/PersonSegmenter.h"

#include "platform/core/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace nembor {

namespace {

constexpr int networkCount = 2;

int indexOf(PersonSegmenter::Network network) {
    return network == PersonSegmenter::Network::landscape ? 0 : 1;
}

// The graphs of one folder, read once per process.
struct Graphs {
    QByteArray bytes[networkCount];
};

// What every thread's segmenter shares: the folder asked for, a count of the times it was changed,
// the last count whose folder could not be opened, and the graphs read so far.
struct Shared {
    std::mutex lock;
    QString folder; // empty for the default
    quint64 generation = 1;
    quint64 failedGeneration = 0;
    std::map<QString, std::shared_ptr<const Graphs>> graphs;
};

Shared& shared() {
    static Shared state;
    return state;
}

VisionError failure(const QString& message) {
    return VisionError{message};
}

// A picture's pixels as OpenCV sees them: 8-bit BGRA rows. Camera pictures are opaque, so their
// premultiplied values are their colours.
cv::Mat bgraView(const QImage& picture) {
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                   static_cast<size_t>(picture.bytesPerLine()));
}

QImage in32Bits(const QImage& picture) {
    const QImage::Format f = picture.format();
    if (f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

struct PersonSegmenter::State {
    cv::dnn::Net nets[networkCount];
    // Working buffers, kept from one picture to the next.
    cv::Mat small, rgb, blob, output, found, labels, stats, centroids, kept, work, guide, composed, refined,
        mask8, part, partLarge, padded, grown, shrunk;
    cv::Mat halves[2];
    QImage result;
};

PersonSegmenter::PersonSegmenter(std::unique_ptr<State> state) : state_(std::move(state)) {}
PersonSegmenter::PersonSegmenter(PersonSegmenter&&) noexcept = default;
PersonSegmenter& PersonSegmenter::operator=(PersonSegmenter&&) noexcept = default;
PersonSegmenter::~PersonSegmenter() = default;

QString PersonSegmenter::modelFolder() {
    {
        Shared& s = shared();
        const std::lock_guard guard(s.lock);
        if (!s.folder.isEmpty()) return s.folder;
    }
    const QString resources = resourcesFolder();
    if (resources.isEmpty()) return {};
    return QDir(resources).filePath(QStringLiteral("PersonSegmentation"));
}

void PersonSegmenter::useModelFolder(const QString& folder) {
    Shared& s = shared();
    const std::lock_guard guard(s.lock);
    s.folder = folder;
    ++s.generation;
}

QString PersonSegmenter::fileName(Network network) {
    return network == Network::landscape ? QStringLiteral("selfie_segmentation_landscape.onnx")
                                         : QStringLiteral("selfie_segmentation.onnx");
}

QSize PersonSegmenter::inputSize(Network network) {
    return network == Network::landscape ? QSize(256, 144) : QSize(256, 256);
}

std::expected<PersonSegmenter, VisionError> PersonSegmenter::open(const QString& folder) {
    std::shared_ptr<const Graphs> graphs;
    {
        Shared& s = shared();
        const std::lock_guard guard(s.lock);
        if (const auto kept = s.graphs.find(folder); kept != s.graphs.end()) graphs = kept->second;
    }
    if (!graphs) {
        auto read = std::make_shared<Graphs>();
        for (Network network : {Network::landscape, Network::square}) {
            const QString path = QDir(folder).filePath(fileName(network));
            QFile file(path);
            // The graphs are a few hundred kilobytes; anything far larger is not one of them.
            if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024) {
                //: The person segmentation's network file is missing; %1 is its path.
                return std::unexpected(failure(
                    QCoreApplication::translate("nembor::PersonSegmenter",
                                                "The person segmentation’s network “%1” could not be read.")
                        .arg(path)));
            }
            read->bytes[indexOf(network)] = file.readAll();
        }
        graphs = read;
    }
    auto state = std::make_unique<State>();
    for (Network network : {Network::landscape, Network::square}) {
        const QByteArray& bytes = graphs->bytes[indexOf(network)];
        try {
            cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes.constData(), size_t(bytes.size()));
            if (net.empty()) throw cv::Exception(0, "empty network", "", "", 0);
            net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
            net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
            state->nets[indexOf(network)] = std::move(net);
        } catch (const cv::Exception&) {
            //: The person segmentation's network file is damaged; %1 is its path.
            return std::unexpected(
                failure(QCoreApplication::translate("nembor::PersonSegmenter",
                                                    "The person segmentation’s network “%1” is damaged.")
                            .arg(QDir(folder).filePath(fileName(network)))));
        }
    }
    {
        Shared& s = shared();
        const std::lock_guard guard(s.lock);
        s.graphs[folder] = graphs;
    }
    return PersonSegmenter(std::move(state));
}

PersonSegmenter* PersonSegmenter::ofThisThread() {
    thread_local std::optional<PersonSegmenter> mine;
    thread_local quint64 madeFor = 0;
    Shared& s = shared();
    quint64 generation = 0;
    {
        const std::lock_guard guard(s.lock);
        generation = s.generation;
        if (s.failedGeneration == generation) {
            mine.reset();
            madeFor = generation;
            return nullptr;
        }
    }
    if (madeFor == generation) return mine ? &*mine : nullptr;
    mine.reset();
    madeFor = generation;
    auto opened = open(modelFolder());
    if (!opened) {
        const std::lock_guard guard(s.lock);
        if (s.generation == generation) s.failedGeneration = generation;
        return nullptr;
    }
    mine.emplace(std::move(*opened));
    return &*mine;
}

namespace {

// Runs a network on `picture` (BGRA, any size), resized to the network's input; its output, one
// float per input pixel, lands in `output`. Throws cv::Exception on failure.
void run(cv::dnn::Net& net, const cv::Mat& picture, QSize size, cv::Mat (&halves)[2], cv::Mat& small,
         cv::Mat& rgb, cv::Mat& blob, cv::Mat& output) {
    const cv::Size inputSize(size.width(), size.height());
    const cv::Mat* input = &picture;
    // Halved by averaging while at least twice the input's size (OpenCV's cheap case of area
    // averaging), then one bilinear pass: about the area average's result at a tenth of its cost.
    for (int i = 0; input->cols >= 2 * inputSize.width && input->rows >= 2 * inputSize.height; i ^= 1) {
        cv::resize(*input, halves[i], cv::Size(input->cols / 2, input->rows / 2), 0, 0, cv::INTER_AREA);
        input = &halves[i];
    }
    if (input->size() != inputSize) {
        cv::resize(*input, small, inputSize, 0, 0, cv::INTER_LINEAR);
        input = &small;
    }
    cv::cvtColor(*input, rgb, cv::COLOR_BGRA2RGB);
    cv::dnn::blobFromImage(rgb, blob, 1.0 / 255, cv::Size(), cv::Scalar(), false, false, CV_32F);
    net.setInput(blob);
    const cv::Mat out = net.forward();
    if (out.total() != size_t(inputSize.area())) throw cv::Exception(0, "unexpected output", "", "", 0);
    out.reshape(1, inputSize.height).copyTo(output);
}

// `mask` softened with a Gaussian of `softness` pixels of `out`, then scaled to `out`'s size. The
// Gaussian is applied at the mask's own size, with its width scaled alike: blurring and scaling
// commute, and the mask is a fraction of the picture's size (a 256 × 144 network output against a
// picture several hundred pixels wide), so the blur costs a fraction of what it would after the
// scaling. A mask enlarged more than a little is softened by at least most of one of its own
// pixels: a bilinear enlargement of a sharp mask draws its outline as steps of its pixel grid, which
// move from frame to frame as the network's answer wavers. `mask` is blurred in place.
void softenAndScale(cv::Mat& mask, cv::Mat& out, double softness) {
    if (!(softness > 0) || !std::isfinite(softness)) softness = 0;
    const auto sigma = [&](int from, int to) {
        const double scaled = softness * from / to;
        const double grid = to > 2 * from ? 0.8 : 0.0;
        return std::sqrt(scaled * scaled + grid * grid);
    };
    const double sx = sigma(mask.cols, out.cols), sy = sigma(mask.rows, out.rows);
    if (sx > 0 || sy > 0) cv::GaussianBlur(mask, mask, cv::Size(), std::max(sx, 0.01), std::max(sy, 0.01));
    cv::resize(mask, out, out.size(), 0, 0, cv::INTER_LINEAR);
}

// Takes out of the landscape pass's answer `found` (0-1 floats) what lies apart from the person: the
// parts above one half that are small beside the largest one (a light patch of the room, a flag,
// a lamp), and the faint answers away from every kept part. Nothing is kept when no part is
// found. The person and whatever touches them stay as found.
void keepPerson(cv::Mat& found, cv::Mat& above, cv::Mat& labels, cv::Mat& stats, cv::Mat& centroids,
                cv::Mat& kept) {
    cv::compare(found, 0.5, above, cv::CMP_GT);
    const int count = cv::connectedComponentsWithStats(above, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    if (largest == 0) {
        found.setTo(0);
        return;
    }
    // A part an eighth of the largest one's size or more is a person of its own (or a hand held
    // apart); a smaller one is something in the room.
    std::vector<uchar> keep(size_t(count), 0);
    for (int i = 1; i < count; ++i)
        keep[size_t(i)] = stats.at<int>(i, cv::CC_STAT_AREA) * 8 >= largest ? 1 : 0;
    kept.create(found.size(), CV_32F);
    for (int y = 0; y < found.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        float* k = kept.ptr<float>(y);
        for (int x = 0; x < found.cols; ++x)
            k[x] = keep[size_t(label[x])] ? 1.0f : 0.0f;
    }
    // The soft rim around a kept part stays: a few of the network's pixels, faded out.
    const int rim = 3;
    cv::dilate(kept, kept, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * rim + 1, 2 * rim + 1)));
    cv::GaussianBlur(kept, kept, cv::Size(), rim / 2.0);
    cv::multiply(found, kept, found);
}

} // namespace

std::expected<std::vector<float>, VisionError> PersonSegmenter::networkOutput(Network network,
                                                                              const QImage& input) {
    const QSize size = inputSize(network);
    if (input.size() != size) {
        //: A picture of the wrong size was given to a person segmentation network.
        return std::unexpected(failure(QCoreApplication::translate(
            "nembor::PersonSegmenter", "The picture does not have the size the network takes.")));
    }
    State& st = *state_;
    const QImage picture = in32Bits(input);
    try {
        run(st.nets[indexOf(network)], bgraView(picture), size, st.halves, st.small, st.rgb, st.blob,
            st.output);
    } catch (const cv::Exception& e) {
        //: Person segmentation failed inside the network; %1 is its reason.
        return std::unexpected(failure(
            QCoreApplication::translate("nembor::PersonSegmenter", "The person could not be found (%1).")
                .arg(QString::fromStdString(e.msg))));
    }
    std::vector<float> values(size_t(size.width() * size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const float* row = st.output.ptr<float>(y);
        std::copy(row, row + size.width(), values.begin() + std::ptrdiff_t(y) * size.width());
    }
    return values;
}

std::expected<QImage, VisionError> PersonSegmenter::mask(const QImage& input, Quality quality,
                                                         double softness) {
    if (input.isNull() || input.width() <= 1 || input.height() <= 1) {
        //: Person segmentation was given no picture, or one of a single pixel.
        return std::unexpected(failure(QCoreApplication::translate(
            "nembor::PersonSegmenter", "There is no picture to find the person in.")));
    }
    State& st = *state_;
    const QImage picture = in32Bits(input);
    const cv::Mat bgra = bgraView(picture);
    const cv::Size full(picture.width(), picture.height());
    // The mask is written into the segmenter's own picture, which a caller that lets go of the
    // previous mask before asking again gets back without a new allocation.
    QImage& result = st.result;
    if (result.size() != picture.size()) result = QImage(picture.size(), QImage::Format_Grayscale8);
    if (result.isNull()) return std::unexpected(failure(QStringLiteral("out of memory")));
    cv::Mat out(full, CV_8UC1, result.bits(), static_cast<size_t>(result.bytesPerLine()));
    try {
        const QSize wide = inputSize(Network::landscape);
        run(st.nets[0], bgra, wide, st.halves, st.small, st.rgb, st.blob, st.output);
        keepPerson(st.output, st.found, st.labels, st.stats, st.centroids, st.kept);
        // A square around the person found by the landscape pass, in the picture's pixels: a fifth
        // larger than the person on every side. It may reach past the picture, whose edge pixels
        // then fill it, so that the square network sees the person undistorted.
        cv::Rect square;
        if (quality == Quality::balanced) {
            cv::compare(st.output, 0.5, st.found, cv::CMP_GT);
            const cv::Rect inSmall = cv::boundingRect(st.found);
            const double sx = double(full.width) / wide.width(), sy = double(full.height) / wide.height();
            const double side = std::max(inSmall.width * sx, inSmall.height * sy) * 1.4;
            const double cx = (inSmall.x + inSmall.width / 2.0) * sx,
                         cy = (inSmall.y + inSmall.height / 2.0) * sy;
            if (side >= 8)
                square = cv::Rect(int(std::lround(cx - side / 2)), int(std::lround(cy - side / 2)),
                                  int(std::lround(side)), int(std::lround(side)));
        }
        const cv::Rect inside = square & cv::Rect(0, 0, full.width, full.height);
        if (inside.width < 8 || inside.height < 8) {
            // The fast way: the landscape mask scaled up.
            st.output.convertTo(st.mask8, CV_8U, 255);
            softenAndScale(st.mask8, out, softness);
        } else {
            // The refinement works at most 400 pixels across (a camera bubble's size): its colour guided
            // filter costs about 20 ms at 640 × 360 on one core, and the softened mask hides finer edges.
            const double scale = std::min(1.0, 400.0 / std::max(full.width, full.height));
            const cv::Size workSize(std::max(2, int(std::lround(full.width * scale))),
                                    std::max(2, int(std::lround(full.height * scale))));
            cv::resize(st.output, st.composed, workSize, 0, 0, cv::INTER_LINEAR);
            // The square network's mask replaces the landscape one inside the square.
            cv::Mat crop = bgra(inside);
            if (inside != square) {
                cv::copyMakeBorder(crop, st.padded, inside.y - square.y, square.br().y - inside.br().y,
                                   inside.x - square.x, square.br().x - inside.br().x, cv::BORDER_REPLICATE);
                crop = st.padded;
            }
            run(st.nets[1], crop, inputSize(Network::square), st.halves, st.small, st.rgb, st.blob, st.part);
            const int squareSide = std::max(1, int(std::lround(square.width * scale)));
            cv::resize(st.part, st.partLarge, cv::Size(squareSide, squareSide), 0, 0, cv::INTER_LINEAR);
            const cv::Point origin(int(std::lround(square.x * scale)), int(std::lround(square.y * scale)));
            const cv::Rect inWork =
                cv::Rect(origin, st.partLarge.size()) & cv::Rect(0, 0, workSize.width, workSize.height);
            // Inside it the square pass only moves the outline: it is kept within the landscape
            // pass grown a little (which keeps out what it takes for a person in the filled
            // margins), and never below the landscape pass shrunk by twice as much where that one
            // is sure of the person (what the square pass misses there, at the picture's edges
            // above all, stays the person; the coarse landscape outline itself is left to it).
            if (!inWork.empty()) {
                const int grow = std::max(1, int(std::lround(0.01 * workSize.width)));
                const auto disc = [](int radius) {
                    return cv::getStructuringElement(cv::MORPH_ELLIPSE,
                                                     cv::Size(2 * radius + 1, 2 * radius + 1));
                };
                cv::Mat target = st.composed(inWork);
                cv::dilate(target, st.grown, disc(grow), cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
                cv::erode(target, st.shrunk, disc(2 * grow), cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
                // Sure: above three quarters, counted from nothing at one half to whole at one.
                st.shrunk.convertTo(st.shrunk, -1, 2, -1);
                cv::min(st.partLarge(inWork - origin), st.grown, target);
                cv::max(target, st.shrunk, target);
            }
            // Edges follow the picture's: a guided filter with the picture as the guide.
            if (workSize == full)
                cv::cvtColor(bgra, st.guide, cv::COLOR_BGRA2BGR);
            else {
                cv::resize(bgra, st.work, workSize, 0, 0, cv::INTER_AREA);
                cv::cvtColor(st.work, st.guide, cv::COLOR_BGRA2BGR);
            }
            const int radius =
                std::max(2, int(std::lround(std::max(workSize.width, workSize.height) / 100.0)));
            const double eps = 1e-3 * 255 * 255;
            cv::ximgproc::guidedFilter(st.guide, st.composed, st.refined, radius, eps, -1);
            st.refined.convertTo(st.mask8, CV_8U, 255);
            softenAndScale(st.mask8, out, softness);
        }
    } catch (const cv::Exception& e) {
        return std::unexpected(failure(
            QCoreApplication::translate("nembor::PersonSegmenter", "The person could not be found (%1).")
                .arg(QString::fromStdString(e.msg))));
    }
    if (out.data != result.constBits()) return std::unexpected(failure(QStringLiteral("mask buffer moved")));
    return result;
}

} // namespace nembor
