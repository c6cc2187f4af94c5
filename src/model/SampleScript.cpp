#include "model/SampleScript.h"

#include "model/Easing.h"

#include <algorithm>

namespace nembor {

const std::vector<SampleScript::Stop>& SampleScript::stops() {
    static const std::vector<Stop> script{
        {0.0, {720, 520}, std::nullopt, std::nullopt},
        {1.2, {1112, 130}, 1.45, QRectF(1070, 113, 84, 34)},
        {3.1, {470, 330}, 3.35, QRectF(400, 250, 240, 150)},
        {5.0, {1010, 640}, 5.25, QRectF(940, 590, 240, 150)},
        {6.7, {1212, 130}, 6.95, QRectF(1166, 113, 94, 34)},
        {9.0, {1180, 300}, std::nullopt, std::nullopt},
    };
    return script;
}

QString SampleScript::typedName() {
    return QStringLiteral("Launch plan");
}

QPointF SampleScript::pointerPosition(double t) {
    const auto& s = stops();
    if (t <= 0) return s.front().point;
    std::size_t next = 1;
    while (next + 1 < s.size() && s[next].time < t)
        ++next;
    const Stop& to = s[next];
    const Stop& from = s[next - 1];
    const double rest = from.click ? 0.6 : 0.0;
    const double u = smootherstep((t - from.time - rest) / (to.time - from.time - rest));
    return from.point + (to.point - from.point) * u;
}

std::pair<std::vector<PointerSample>, std::vector<Click>> SampleScript::pointerTrack() {
    std::vector<PointerSample> samples;
    samples.reserve(1081);
    for (int i = 0; i <= 1080; ++i) {
        const double t = i / 120.0;
        const QPointF p = pointerPosition(t);
        samples.push_back({t, p.x() / screenWidth, p.y() / screenHeight});
    }
    std::vector<Click> clicks;
    for (const Stop& stop : stops()) {
        if (!stop.click) continue;
        const QPointF p = pointerPosition(*stop.click);
        clicks.push_back({*stop.click, p.x() / screenWidth, p.y() / screenHeight, Click::Button::left});
    }
    return {std::move(samples), std::move(clicks)};
}

std::vector<CursorShapeChange> SampleScript::shapeChanges(const std::vector<PointerSample>& samples) {
    auto inside = [](const QRectF& r, QPointF p) {
        return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
    };
    const QRectF newButton(1070, 113, 84, 34), exportButton(1166, 113, 94, 34), textBand(400, 426, 780, 70);
    std::vector<CursorShapeChange> changes;
    int last = -1;
    for (const PointerSample& s : samples) {
        const QPointF p(s.x * screenWidth, s.y * screenHeight);
        const int wanted = inside(newButton, p) || inside(exportButton, p) ? 0 : inside(textBand, p) ? 1 : -1;
        if (wanted != last) {
            changes.push_back({s.time, wanted});
            last = wanted;
        }
    }
    return changes;
}

std::vector<double> SampleScript::typingTimes() {
    std::vector<double> times;
    for (int i = 0; i < typedName().size(); ++i)
        times.push_back(1.75 + 0.11 * i + (i % 3 == 0 ? 0.03 : 0.0));
    return times;
}

std::vector<KeyPress> SampleScript::keyPresses() {
    std::vector<KeyPress> keys;
    const QString name = typedName();
    const auto times = typingTimes();
    for (qsizetype i = 0; i < name.size(); ++i)
        keys.push_back({times[std::size_t(i)],
                        name[i] == QLatin1Char(' ') ? KeyPress::Kind::space : KeyPress::Kind::letter});
    keys.push_back({1.75 + 0.25 + 0.11 * double(name.size()), KeyPress::Kind::returnKey});
    return keys;
}

PointerLog SampleScript::pointerLog(const std::vector<CursorShape>& taken) {
    PointerLog log;
    auto [samples, clicks] = pointerTrack();
    const bool bothTaken = taken.size() == 2 && taken[0].file == QLatin1String("cursor-0.png") &&
                           taken[1].file == QLatin1String("cursor-1.png");
    if (bothTaken) {
        log.shapes = {taken[0], taken[1]};
        log.shapeChanges = shapeChanges(samples);
    }
    log.samples = std::move(samples);
    log.clicks = std::move(clicks);
    log.keys = keyPresses();
    return log;
}

} // namespace nembor
