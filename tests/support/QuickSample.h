#pragma once

// The sample project made small (720 × 450 at 60 frames a second, a camera of 320 × 180), so that
// tests build it in a moment.

#include "model/SampleProject.h"

#include <QDir>
#include <QString>

namespace nembor::test {

// Options that build `seconds` of the sample into folders below `root`.
inline SampleProject::Options quickSampleOptions(const QString& root, double seconds) {
    const QDir folder(root);
    SampleProject::Options options;
    options.stagingFolder = folder.filePath(QStringLiteral("Staging"));
    options.projectsFolder = folder.filePath(QStringLiteral("Projects"));
    options.fallbackProjectsFolder = folder.filePath(QStringLiteral("Own"));
    options.pixelsPerPoint = 0.5;
    options.cameraScale = 0.25;
    options.screenFrames = int(seconds * 60);
    options.cameraLength = seconds;
    return options;
}

} // namespace nembor::test
