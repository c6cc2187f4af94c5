#include "editor/StatusNote.h"

#include "editor/EditorModel.h"

#include <QPointer>

namespace nembor {

StatusNote::StatusNote(EditorModel& model, QObject* parent) : QObject(parent), clock_(model.clock()) {
    connect(&model, &EditorModel::noteShown, this, &StatusNote::show);
}

StatusNote::~StatusNote() {
    if (timer_) clock_->cancelTimer(*timer_);
}

void StatusNote::show(const QString& text, double seconds) {
    if (timer_) clock_->cancelTimer(*timer_);
    timer_.reset();
    set(text);
    if (seconds <= 0) return;
    timer_ = clock_->startTimer(seconds, [guard = QPointer<StatusNote>(this)] {
        if (!guard) return;
        guard->timer_.reset();
        guard->set(std::nullopt);
    });
}

void StatusNote::set(std::optional<QString> text) {
    if (text_ == text) return;
    text_ = std::move(text);
    Q_EMIT changed();
}

} // namespace nembor
