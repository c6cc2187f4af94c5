// Text overlays, intro and outro cards, and callouts.

#include "editor/CalloutDefaults.h"
#include "editor/EditorModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace nembor {

// ---- Texts and cards ----------------------------------------------------------------------------

void EditorModel::addText() {
    const TextOverlay overlay = TextOverlay::newTitle(currentTime_, duration());
    ProjectStyle next = style_;
    next.texts.push_back(overlay);
    assignOwnStep(next);
    selectText(overlay.id);
}

void EditorModel::selectText(std::optional<QUuid> id) {
    setSelectedTextID(id);
    if (!id) return;
    const auto found = std::find_if(style_.texts.begin(), style_.texts.end(),
                                    [&](const TextOverlay& t) { return t.id == *id; });
    if (found == style_.texts.end()) return;
    const double entrance = found->animationDurations();
    if (currentTime_ < found->start + entrance || currentTime_ > found->end - 0.35) {
        player_->pause();
        seek(std::min((found->start + found->end) * 0.5, found->start + entrance + 0.3));
    }
}

void EditorModel::deleteText(const QUuid& id) {
    ProjectStyle next = style_;
    std::erase_if(next.texts, [&](const TextOverlay& t) { return t.id == id; });
    assignOwnStep(next);
    if (selectedTextID_ == id) setSelectedTextID(std::nullopt);
}

bool EditorModel::playheadIsInCard(bool outro) const {
    const EditMap& map = player_->hasItem() ? editsInForce() : plan_->edits;
    if (outro) return map.outro > 0 && outputTime_ >= map.duration - map.outro;
    return map.intro > 0 && outputTime_ < map.intro;
}

void EditorModel::showCard(bool outro) {
    player_->pause();
    const EditMap& map = plan_->edits;
    double target = 0;
    if (!outro) {
        if (map.intro <= 0) return;
        target = std::min(map.intro * 0.75, 1.6);
    } else {
        if (map.outro <= 0) return;
        double start = map.duration - map.outro;
        for (const TransitionWindow& w : plan_->transitions)
            if (w.kind.kind == TransitionWindow::Kind::Case::outro) start = w.start;
        target = std::min(map.duration - 0.05, start + 1.6);
    }
    seekOutputWhenReady(target);
}

// ---- Callouts -----------------------------------------------------------------------------------

void EditorModel::addCallout(Callout::Kind kind) {
    player_->pause();
    const double d = duration();
    const double t = currentTime_;
    Callout callout = calloutOfKind(kind, nextCalloutNumber());
    callout.id = QUuid::createUuid();
    callout.start = std::min(std::max(0.0, d - 0.5), std::max(0.0, t));
    callout.end = std::min(d, callout.start + 3);
    Q_EMIT calloutEditRequested(callout, true);
}

void EditorModel::editCallout(const QUuid& id) {
    const auto found = std::find_if(style_.callouts.begin(), style_.callouts.end(),
                                    [&](const Callout& c) { return c.id == id; });
    if (found == style_.callouts.end()) return;
    player_->pause();
    Q_EMIT calloutEditRequested(*found, false);
}

void EditorModel::saveCallout(const Callout& callout) {
    startOwnUndoStep();
    const Callout clamped = callout.clamped(duration());
    ProjectStyle next = style_;
    const auto found = std::find_if(next.callouts.begin(), next.callouts.end(),
                                    [&](const Callout& c) { return c.id == clamped.id; });
    if (found != next.callouts.end())
        *found = clamped;
    else
        next.callouts.push_back(clamped);
    setStyle(next);
    // The sort is a second assignment that falls into the step the first one opened.
    next = style_;
    std::stable_sort(next.callouts.begin(), next.callouts.end(),
                     [](const Callout& l, const Callout& r) { return l.start < r.start; });
    setStyle(next);
    if (currentTime_ < clamped.start || currentTime_ > clamped.end)
        seek(std::min(clamped.end, clamped.start + 0.35 + 0.2));
}

void EditorModel::deleteCallout(const QUuid& id) {
    ProjectStyle next = style_;
    std::erase_if(next.callouts, [&](const Callout& c) { return c.id == id; });
    assignOwnStep(next);
}

std::optional<std::int64_t> EditorModel::parseCalloutNumber(const QString& text) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0; // built towards the sign so that the smallest value fits
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (saturated) continue;
        if (!negative) {
            if (value > (largest - digit) / 10) {
                value = largest;
                saturated = true;
            } else {
                value = value * 10 + digit;
            }
        } else {
            if (value < (smallest + digit) / 10) {
                value = smallest;
                saturated = true;
            } else {
                value = value * 10 - digit;
            }
        }
    }
    return value;
}

std::int64_t EditorModel::nextCalloutNumber() const {
    std::optional<std::int64_t> largest;
    for (const Callout& c : style_.callouts) {
        if (c.kind != Callout::Kind::number) continue;
        if (const auto n = parseCalloutNumber(c.text); n && (!largest || *n > *largest)) largest = n;
    }
    if (!largest) return 1;
    // The largest number there is cannot be followed: it is given again.
    return *largest == std::numeric_limits<std::int64_t>::max() ? *largest : *largest + 1;
}

} // namespace nembor
