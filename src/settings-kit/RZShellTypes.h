#pragma once

// What a host hands the settings shell: its sections (with an optional request for the user's
// attention), how the shell is hosted, and what the sidebar's footer shows.
//
// Threads: main thread only.

#include <QPixmap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace nembor {

// A section asks for the user's attention with this: an orange dot follows its title. Both texts
// may be absent; the dot still shows.
struct RZAttention {
    std::optional<QString> help;              // the dot's tooltip
    std::optional<QString> accessibilityText; // the row's accessibility value

    // The value assistive technologies read on the row: the text, else the help, else none.
    std::optional<QString> accessibilityValue() const { return accessibilityText ? accessibilityText : help; }
    friend bool operator==(const RZAttention&, const RZAttention&) = default;
};

// One section of a settings shell. `id` is its identity: it keys the rows and decides which one is
// selected.
struct RZSection {
    QString id;
    QString title;
    QString symbol; // a named symbol shown before the title
    std::optional<RZAttention> attention;
};

// How a shell is hosted: filling a titled window whose content runs under the title bar, or a panel.
enum class RZChrome { window, panel };

// The footer under the sections: a support link and a line naming the application.
struct RZFooter {
    QString linkTitle;
    QUrl linkURL;
    // Draws the small picture before the link's title into a square, in the painter's colour.
    std::function<void(QPainter&, const QRectF&)> linkIcon;
    QString appName;
    QString version;
    // The application icon for the dark (true) or the light appearance.
    std::function<QPixmap(bool dark)> appIcon;
};

} // namespace nembor
