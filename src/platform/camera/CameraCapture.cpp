#include "platform/camera/CameraCapture.h"

#include "platform/core/MonotonicClock.h"
#include "platform/image/PaddedPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(cameraLog, "nembor.camera")

namespace nembor {

namespace {

QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Camera", text, comment);
}

struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

} // namespace

struct CameraCapture::State {
    CameraDevice device;
    QSize preferredSize;
    FrameHandler onFrame;
    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};

    std::unique_ptr<AVFormatContext, InputDeleter> input;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder;
    int streamIndex = -1;

    std::expected<void, CameraError> openDevice() {
        static std::once_flag registered;
        std::call_once(registered, [] { avdevice_register_all(); });
        av_log_set_level(AV_LOG_ERROR);
        const auto failed = [this] {
            //: A camera could not be opened; %1 is its name.
            return std::unexpected(
                CameraError{tr("The camera “%1” could not be opened.", "Camera").arg(device.name)});
        };
        const AVInputFormat* format = av_find_input_format(device.format.toLatin1().constData());
        if (!format) return failed();
        AVDictionary* options = nullptr;
        if (device.format == QLatin1String("video4linux2") && preferredSize.isValid()) {
            const QByteArray size =
                QByteArray::number(preferredSize.width()) + 'x' + QByteArray::number(preferredSize.height());
            av_dict_set(&options, "video_size", size.constData(), 0);
        }
        AVFormatContext* raw = nullptr;
        const int opened = avformat_open_input(&raw, device.url.toUtf8().constData(), format, &options);
        av_dict_free(&options);
        if (opened < 0 && device.format == QLatin1String("video4linux2") && preferredSize.isValid()) {
            // The camera does not offer that size: take its own.
            raw = nullptr;
            if (avformat_open_input(&raw, device.url.toUtf8().constData(), format, nullptr) < 0)
                return failed();
        } else if (opened < 0) {
            return failed();
        }
        input.reset(raw);
        if (avformat_find_stream_info(raw, nullptr) < 0) return failed();
        streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (streamIndex < 0) return failed();
        const AVCodecParameters* parameters = raw->streams[streamIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) return failed();
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
            avcodec_open2(decoder.get(), codec, nullptr) < 0)
            return failed();
        return {};
    }

    void run() {
        std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        std::unique_ptr<SwsContext, ScaleDeleter> scaler;
        while (!stopRequested.load()) {
            const int read = av_read_frame(input.get(), packet.get());
            if (read == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (read < 0) break;
            const double arrived = monotonicSeconds();
            if (packet->stream_index == streamIndex &&
                avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
                while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
                    // The scaler writes past the end of each line at many widths: into padded
                    // memory only.
                    QImage image =
                        image::paddedPicture(QSize(frame->width, frame->height), QImage::Format_RGB32);
                    scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                                      AVPixelFormat(frame->format), frame->width,
                                                      frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr,
                                                      nullptr, nullptr));
                    if (scaler && !image.isNull()) {
                        std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
                        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
                        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                                  strides);
                        if (!stopRequested.load() && onFrame) onFrame(CameraFrame{std::move(image), arrived});
                    }
                    av_frame_unref(frame.get());
                }
            }
            av_packet_unref(packet.get());
            if (device.format == QLatin1String("lavfi")) {
                // A generated source runs as fast as it can: pace it at its own frame rate.
                const AVRational rate = input->streams[streamIndex]->avg_frame_rate;
                const double interval = rate.num > 0 ? double(rate.den) / rate.num : 1.0 / 30;
                std::this_thread::sleep_for(std::chrono::duration<double>(interval));
            }
        }
        running = false;
    }
};

CameraCapture::CameraCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}

CameraCapture::~CameraCapture() {
    stop();
}

std::expected<std::unique_ptr<CameraCapture>, CameraError>
CameraCapture::open(const CameraDevice& device, QSize preferredSize, FrameHandler onFrame) {
    auto state = std::make_unique<State>();
    state->device = device;
    state->preferredSize = preferredSize;
    state->onFrame = std::move(onFrame);
    if (auto opened = state->openDevice(); !opened) return std::unexpected(opened.error());
    return std::unique_ptr<CameraCapture>(new CameraCapture(std::move(state)));
}

std::expected<void, CameraError> CameraCapture::start() {
    State& s = *state_;
    stop();
    if (!s.input)
        if (auto opened = s.openDevice(); !opened) return opened;
    s.stopRequested = false;
    s.running = true;
    s.thread = std::thread([&s] { s.run(); });
    pthread_setname_np(s.thread.native_handle(), "camera-capture");
    return {};
}

void CameraCapture::stop() {
    State& s = *state_;
    s.stopRequested = true;
    if (s.thread.joinable()) s.thread.join();
    // Closing releases the device, so the camera's light goes out while paused.
    if (s.input || s.decoder) {
        s.decoder.reset();
        s.input.reset();
    }
}

bool CameraCapture::isRunning() const {
    return state_->running.load();
}

} // namespace nembor
