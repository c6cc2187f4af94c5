#include "composition/PreparedFrames.h"

#include "composition/CompositionReader.h"
#include "composition/NemborCompositor.h"
#include "platform/core/Logging.h"

#include <algorithm>
#include <optional>

namespace nembor {

namespace {

bool opaque(const QImage& picture) {
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) return false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (!std::all_of(row, row + picture.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

std::int64_t frameCount(const Composition& composition) {
    const int rate = std::max(composition.frameRate, 1);
    const std::int64_t ticks = composition.duration.value;
    return ticks <= 0 ? 0 : (ticks * rate + MediaTime::timescale - 1) / MediaTime::timescale;
}

} // namespace

PreparedFrames::PreparedFrames(const Composition& composition, Options options)
    : composition_(composition), options_(options), rate_(std::max(composition.frameRate, 1)),
      frames_(frameCount(composition)) {}

PreparedFrames::~PreparedFrames() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

QImage PreparedFrames::find(std::int64_t index, QSize size) const {
    Kept found;
    {
        std::lock_guard lock(mutex);
        if (size != size_) return {};
        const auto at = kept.find(index);
        if (at == kept.end()) return {};
        found = at->second;
    }
    return found.compact ? found.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied) : found.picture;
}

bool PreparedFrames::contains(std::int64_t index, QSize size) const {
    std::lock_guard lock(mutex);
    return size == size_ && kept.contains(index);
}

std::size_t PreparedFrames::size() const {
    std::lock_guard lock(mutex);
    return kept.size();
}

void PreparedFrames::prepareAround(std::int64_t index, int direction, QSize size) {
    if (size.isEmpty() || frames_ <= 0 || options_.threads <= 0) return;
    {
        std::lock_guard lock(mutex);
        if (size != size_) {
            ++generation;
            kept.clear();
            runsFailed.clear();
            size_ = size;
            perFrame = std::size_t(size.width()) * std::size_t(size.height()) * 3;
        }
        centre = std::clamp<std::int64_t>(index, 0, frames_ - 1);
        direction_ = direction > 0 ? 1 : direction < 0 ? -1 : 0;
        active = true;
        dropUnwanted();
        while (std::ssize(threads) < options_.threads)
            threads.emplace_back([this] { work(); });
    }
    changed.notify_all();
}

void PreparedFrames::stop() {
    {
        std::lock_guard lock(mutex);
        if (!active) return;
        active = false;
        ++generation;
        kept.clear();
    }
    changed.notify_all();
}

std::int64_t PreparedFrames::costOf(std::int64_t index) const {
    const std::int64_t d = index - centre;
    if (direction_ > 0) return d >= 0 ? d : -2 * d;
    if (direction_ < 0) return d <= 0 ? -d : 2 * d;
    return std::abs(d);
}

// The largest cost whose pictures all fit: K + 1 + K / 2 of them with a direction, 2K + 1 without.
std::int64_t PreparedFrames::wantedCost() const {
    const auto limit = std::int64_t(options_.bytes / std::max<std::size_t>(perFrame, 1));
    if (limit <= 0) return -1;
    return direction_ != 0 ? (limit - 1) * 2 / 3 : (limit - 1) / 2;
}

std::int64_t PreparedFrames::nextRun() const {
    const std::int64_t most = wantedCost();
    for (std::int64_t cost = 0; cost <= most; ++cost) {
        // The frames of this cost: ahead and behind of the time.
        for (const std::int64_t index : {centre + cost, centre - cost, centre + cost / 2, centre - cost / 2}) {
            if (index < 0 || index >= frames_ || costOf(index) != cost || kept.contains(index)) continue;
            const std::int64_t run = index / rate_;
            if (!runsTaken.contains(run) && !runsFailed.contains(run)) return run;
        }
    }
    return -1;
}

void PreparedFrames::dropUnwanted() {
    std::erase_if(kept, [&](const auto& entry) { return !wanted(entry.first); });
}

void PreparedFrames::work() {
    std::optional<CompositionReader> reader;
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || (active && nextRun() >= 0) || (!active && reader); });
        if (stopping) return;
        if (!active) {
            // Playing: the decoders' memory goes back.
            lock.unlock();
            reader.reset();
            lock.lock();
            continue;
        }
        const std::int64_t run = nextRun();
        runsTaken.insert(run);
        const std::uint64_t madeFor = generation;
        const QSize size = size_;
        const auto current = [&] { return !stopping && active && generation == madeFor; };
        lock.unlock();

        bool failed = false;
        if (!reader) {
            // One decoding thread each: several of these run beside the preview's own decoder.
            auto opened = CompositionReader::open(composition_, 1);
            if (opened)
                reader.emplace(std::move(*opened));
            else
                qCWarning(logComposition) << "Pictures cannot be made ahead:" << opened.error().message;
            failed = !opened;
        }
        const std::int64_t end = std::min(frames_, (run + 1) * rate_);
        for (std::int64_t index = run * rate_; !failed && index < end; ++index) {
            {
                std::lock_guard check(mutex);
                if (!current()) break;
                if (kept.contains(index) || !wanted(index)) continue;
            }
            const auto given = [&] {
                std::lock_guard check(mutex);
                return !current();
            };
            auto request = reader->request(MediaTime::ofFrame(index, rate_), given);
            if (given()) break;
            if (!request) {
                qCWarning(logComposition) << "A picture could not be made ahead:" << request.error().message;
                failed = true;
                break;
            }
            request->renderSize = size;
            auto picture = NemborCompositor::renderHere(*request);
            if (!picture || picture->isNull()) {
                failed = true;
                break;
            }
            Kept ready{std::move(*picture), false};
            if (opaque(ready.picture)) {
                ready.picture = ready.picture.convertToFormat(QImage::Format_RGB888);
                ready.compact = true;
            }
            std::lock_guard keep(mutex);
            if (!current()) break;
            if (kept.empty()) perFrame = std::size_t(ready.picture.sizeInBytes());
            if (wanted(index)) kept.emplace(index, std::move(ready));
        }
        lock.lock();
        runsTaken.erase(run);
        if (failed && generation == madeFor) runsFailed.insert(run);
    }
}

} // namespace nembor
