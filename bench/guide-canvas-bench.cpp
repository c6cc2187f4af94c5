// The guide window's canvas: one paint of a 2880 × 1800 step picture with 20 marks at the size the
// canvas has in a guide window, one pointer move while an arrow is drawn (the move and the paint
// that follows), and switching between two steps until the new picture is painted.
//
// Runs offscreen over a guide package and settings in a temporary folder.

#include "guide-editor-ui/GuideCanvas.h"
#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor/GuideEditorModel.h"
#include "guides/GuidePackage.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace nembor;

// The size the canvas has in a guide window of 1180 × 760.
constexpr QSize canvasSize(636, 700);

QImage stepPicture(QColor colour) {
    QImage picture(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(240, 240, 244));
    QPainter painter(&picture);
    for (int row = 0; row < 30; ++row)
        painter.fillRect(QRect(200, 100 + row * 55, 1600 + (row % 5) * 180, 30),
                         colour.lighter(100 + row * 3));
    return picture;
}

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<SettingsStore> settings;
    UndoManager undo;
    std::unique_ptr<GuideEditorModel> model;

    Fixture() {
        settings = std::make_unique<SettingsStore>(folder.filePath(QStringLiteral("settings.conf")));
        const QString package = makeGuidePackage(folder.path()).value();
        Guide guide;
        guide.id = QUuid::createUuid();
        guide.title = QStringLiteral("Bench");
        for (const QColor colour : {QColor(60, 120, 200), QColor(200, 110, 60)}) {
            GuideStep step;
            step.id = QUuid::createUuid();
            step.image = storeStepPicture(stepPicture(colour), package, 100).value();
            step.pixelWidth = 2880;
            step.pixelHeight = 1800;
            for (int i = 0; i < 20; ++i) {
                const double x = 0.05 + 0.04 * i, y = 0.1 + 0.035 * i;
                step.annotations.push_back(
                    {QUuid::createUuid(), GuideAnnotation::Kind(i % 4), {x, y}, {x + 0.12, y + 0.08}});
            }
            guide.steps.push_back(step);
        }
        GuideEditorModel::Services services;
        services.defaults = settings.get();
        model = std::make_unique<GuideEditorModel>(package, guide, true, services);
        model->setUndoManager(&undo);
        for (const GuideStep& step : model->guide().steps)
            waitForPicture(step);
    }

    void waitForPicture(const GuideStep& step) {
        while (!model->displayImage(step)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
    }
};

void BM_CanvasPaint(benchmark::State& state) {
    Fixture fixture;
    GuideCanvas canvas(*fixture.model, fixture.model->guide().steps[0].id);
    canvas.resize(canvasSize);
    QImage target(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&target); // the scaled picture and its shadow are made once
    for (auto _ : state) {
        canvas.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_CanvasPaint)->Unit(benchmark::kMillisecond);

void BM_ArrowMoveToRepaint(benchmark::State& state) {
    Fixture fixture;
    GuideCanvas canvas(*fixture.model, fixture.model->guide().steps[0].id);
    canvas.resize(canvasSize);
    QImage target(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&target);
    fixture.model->setTool(GuideEditorModel::Tool::arrow);
    const QPointF start(100, 150);
    QMouseEvent press(QEvent::MouseButtonPress, start, canvas.mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &press);
    int step = 0;
    for (auto _ : state) {
        const QPointF at(200 + (step % 300), 200 + (step % 200));
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
        canvas.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ArrowMoveToRepaint)->Unit(benchmark::kMillisecond);

void BM_SwitchStepToPicture(benchmark::State& state) {
    Fixture fixture;
    GuideEditorView view(*fixture.model);
    view.resize(1180, 720);
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    int next = 0;
    for (auto _ : state) {
        const GuideStep step = fixture.model->guide().steps[std::size_t(next++ % 2)];
        fixture.model->selectStep(step.id);
        fixture.waitForPicture(step);
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SwitchStepToPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
