#pragma once

// A project package read for rendering outside the editor: its project record, pointer log and
// style, and the composition library's sound operations that complete a render plan.
//
// Plain values; read() runs on the calling thread.

#include "model/PointerLog.h"
#include "model/Project.h"
#include "model/ProjectStyle.h"
#include "render/RenderPlan.h"

#include <QString>

#include <expected>

namespace nembor::bench {

struct PackageFiles {
    QString folder; // absolute
    Project project;
    PointerLog log;     // empty when the package has no "pointer.json"
    ProjectStyle style; // the default style when the package has no "style.json"

    // Reads "project.json" (required), "pointer.json" and "style.json" (optional) of the package
    // folder. Fails with one sentence when the folder is missing or a present file cannot be read.
    static std::expected<PackageFiles, QString> read(const QString& folder);

    // The render plan of the package for `purpose` at the style's frame rate, with every sound
    // operation of the composition library.
    RenderPlan plan(RenderPlan::Purpose purpose) const;
    RenderPlan plan(const ProjectStyle& style, RenderPlan::Purpose purpose) const;

    // The click and typing sounds, voice settings, speech and heard ranges of the audio code.
    static RenderPlan::SoundServices soundServices();
};

} // namespace nembor::bench
