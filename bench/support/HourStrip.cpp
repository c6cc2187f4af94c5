#include "support/HourStrip.h"

#include "editor-ui/ZoomStrip.h"
#include "editor/EditorModel.h"
#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Files.h"
#include "support/SampleWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>

#include <vector>

namespace nembor::bench {

double hourStripPaint(const QString& package) {
    auto bytes = readWholeFile(QDir(package).filePath(QLatin1String(PackageLayout::projectFile)));
    if (!bytes) return -1;
    auto project = ProjectLibrary::decode<Project>(*bytes);
    if (!project) return -1;
    ProjectFile hour{package, *project};
    hour.project.duration = 3600;
    EditorModel big(hour, {});
    ProjectStyle style = big.style();
    for (int i = 0; i < 2000; ++i) {
        CaptionCue cue;
        cue.id = QUuid::createUuid();
        cue.start = i * 1.8;
        cue.end = cue.start + 1.6;
        cue.text = QStringLiteral("Caption number %1 of the hour").arg(i);
        style.captions.push_back(cue);
    }
    std::vector<ZoomEdit> zooms;
    for (int i = 0; i < 300; ++i) {
        ZoomEdit zoom;
        zoom.id = QUuid::createUuid();
        zoom.start = i * 12.0;
        zoom.end = zoom.start + 3;
        zooms.push_back(zoom);
    }
    style.zooms = zooms;
    for (int i = 0; i < 100; ++i) {
        TextOverlay text;
        text.id = QUuid::createUuid();
        text.text = QStringLiteral("Title %1").arg(i);
        text.start = i * 36.0;
        text.end = text.start + 3;
        style.texts.push_back(text);
    }
    big.setStyle(style);
    ZoomStrip strip(big);
    strip.resize(1200, strip.sizeHint().height());
    // A strip never shown gets its resize event only when shown: lay the hour across it now.
    strip.timeScale().setWidth(strip.width());
    QPixmap canvas(strip.size());
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        QPainter painter(&canvas);
        QElapsedTimer timer;
        timer.start();
        strip.paintLayers(painter, strip.rect());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    big.close();
    return percentile(times, 0.5);
}

} // namespace nembor::bench
