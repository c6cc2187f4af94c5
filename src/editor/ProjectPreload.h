#pragma once

// What opening a project reads and prepares from its package before its editor model is made:
// the pointer log, the style, the project's guide and the first plan's cursor tracks and analysis
// (in a render cache). The project window's session reads them on a worker, so that the window's
// thread only makes the model; a model made without them reads them itself.
//
// Each is read within a cap, so a crafted package cannot take the memory or the time: a pointer
// log over maxPointerBytes refuses the project, a "style.json" over maxStyleBytes reads as
// unreadable (the model keeps it aside and opens with the default style), and a guide over
// Guide's caps opens as an unreadable guide.
//
// Threads: read() runs on any thread; the result is handed over whole.

#include "guides/GuideFailure.h"
#include "model/Guide.h"
#include "model/PointerLog.h"
#include "model/ProjectLibrary.h"
#include "model/ProjectStyle.h"

#include <QString>

#include <atomic>
#include <expected>
#include <memory>
#include <optional>

namespace nembor {

class RenderCache;

struct ProjectPreload {
    // A pointer log larger than this refuses the project: about two million pointer moves, over
    // four hours of a pointer moving without pause at 125 moves a second.
    static constexpr qint64 maxPointerBytes = qint64(128) << 20;
    // A "style.json" larger than this is not read: the largest styles, a long recording's
    // captions word by word, take a few megabytes.
    static constexpr qint64 maxStyleBytes = qint64(32) << 20;

    // The pointer log; none when the package has none or it cannot be read.
    std::optional<PointerLog> log;
    // The style; none when "style.json" is missing or cannot be read.
    std::optional<ProjectStyle> style;
    // The guide of the project's "Guide" folder as read; none when it has no "guide.json".
    std::optional<GuideResult<Guide>> guide;
    // The render cache, holding what the first preview plan computed.
    std::shared_ptr<RenderCache> cache;

    // Reads the package of `file`, giving up (with an empty failure) as soon as `cancelled` is
    // set. Fails with a sentence for the user when the package cannot be opened within the caps.
    static std::expected<ProjectPreload, QString> read(const ProjectFile& file,
                                                       const std::atomic<bool>& cancelled);
};

// The pointer log of `file`'s package, read (no link followed) and decoded; none when the package
// has none or it cannot be decoded. Fails with a sentence for the user when it is larger than
// ProjectPreload::maxPointerBytes.
std::expected<std::optional<PointerLog>, QString> readProjectPointerLog(const ProjectFile& file);

// The "style.json" of `package` read (no link followed), decoded and its numbers brought into
// range, at most ProjectPreload::maxStyleBytes; none when it cannot be.
std::optional<ProjectStyle> readProjectStyle(const QString& package);

} // namespace nembor
