#pragma once

// The short status line over the project window's timeline: the newest note the editor model
// announced, shown for as long as the model asked (until the next note when it gave no time) and
// then cleared. The window owns one for its model; timers run on the model's clock.
//
// Threads: main thread only.

#include "editor/EditorClock.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace nembor {

class EditorModel;

class StatusNote : public QObject {
    Q_OBJECT
public:
    explicit StatusNote(EditorModel& model, QObject* parent = nullptr);
    ~StatusNote() override;

    const std::optional<QString>& text() const { return text_; }

Q_SIGNALS:
    void changed();

private:
    void show(const QString& text, double seconds);
    void set(std::optional<QString> text);

    std::shared_ptr<EditorClock> clock_;
    std::optional<QString> text_;
    std::optional<EditorClock::TimerID> timer_;
};

} // namespace nembor
