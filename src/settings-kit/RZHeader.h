#pragma once

// The header above a settings page: an optional back control, the page title (17 pt semibold, never
// cut), a flexible space of at least 12 pt, the host's accessory and the close button. 20 pt in on
// the left (12 pt with the back control, which is pulled 8 pt left) and 14 pt on the right. With
// window chrome it is 52 pt high; with panel chrome it has 12 pt above and 8 pt below and is 51 pt
// high. Probe: "back", "title", "close".
//
// Threads: main thread only.

#include "settings-kit/RZShellTypes.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace nembor {

class RZButton;
class RZText;

struct RZBackControl {
    QString title;
    std::function<void()> action;
};

class RZHeader : public QWidget {
    Q_OBJECT
public:
    // The header takes ownership of the accessory (null: none).
    RZHeader(const QString& title, RZChrome chrome, const QString& closeTitle, std::function<void()> onClose,
             std::optional<RZBackControl> back, QWidget* accessory, QWidget* parent = nullptr);

    static int heightFor(RZChrome chrome) { return chrome == RZChrome::panel ? 51 : 52; }

    RZText* titleLabel() const { return title_; }
    RZButton* closeButton() const { return close_; }
    QWidget* backButton() const { return back_; }

private:
    RZText* title_;
    RZButton* close_;
    QWidget* back_ = nullptr;
};

} // namespace nembor
