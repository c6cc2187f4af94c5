#pragma once

// Builds the playable composition of a render plan: the kept ranges of the recording laid end to
// end after the intro card (the first kept frame frozen over the intro, the last one over the
// outro), sped-up ranges scaled, the recording's sound silent where a range plays faster than
// 2.001 times, the camera movie shifted by the camera lead, one frozen frame per cut transition
// window on a held track, and the instructions, split only at cut window edges.
//
// The recording is never changed: the result only names pieces of it. Runs on any one thread;
// build() is pure, openSources() reads the movies' headers.

#include "composition/Composition.h"
#include "render/RenderPlan.h"

#include <QSize>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace nembor {

// Why a composition could not be built. Domain "KavrelNembor.Composition"; code 1 is a recording
// without video, code 2 a track that could not be made, code 3 a kept range the recording does
// not hold.
struct CompositionError {
    int code = 1;
    QString message; // empty where there is no sentence for the user
};

class CompositionBuilder {
public:
    // What the builder needs to know of the movies.
    struct Sources {
        QString recording;
        double videoEnd = 0;           // where the recording's first video track ends, seconds
        int audioTracks = 0;           // the recording's audio tracks
        std::optional<QString> camera; // a usable camera movie (exists, has video, longer than 0 s)
        double cameraDuration = 0;
    };

    // The length of a frozen frame before it is stretched: 10 ticks, 1/60 s.
    static constexpr MediaTime holdLength{10};

    // Reads the recording's and the plan's camera movie's tracks. Fails with code 1 and "The
    // recording has no video." when the recording has no video track, and with the media
    // layer's sentence when it cannot be opened. A camera movie that is missing, unreadable,
    // without video or of no length leaves the sources without a camera.
    static std::expected<Sources, CompositionError> openSources(const QString& recording,
                                                                const RenderPlan& plan);

    // The composition of the plan over those sources at the given render size.
    static std::expected<Composition, CompositionError>
    build(const Sources& sources, std::shared_ptr<const RenderPlan> plan, QSize renderSize);

    // openSources() then build().
    static std::expected<Composition, CompositionError>
    makeComposition(const QString& recording, std::shared_ptr<const RenderPlan> plan, QSize renderSize);
};

} // namespace nembor
