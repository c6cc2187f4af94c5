#pragma once

// The application's light or dark look. A fixed choice sets our own light or dark palette; the
// automatic one follows the desktop's colour-scheme preference (the freedesktop settings portal,
// "org.freedesktop.appearance" "color-scheme") and keeps following it while it changes. Without
// a reachable portal the desktop counts as light.
//
// Threads: main thread only, after the application object exists; without one it does nothing.

#include <QPalette>

#include <optional>

namespace nembor {

class DesktopAppearance {
public:
    enum class Mode { followDesktop, light, dark };
    enum class Scheme { light, dark };

    static void apply(Mode mode);

    // The desktop's preference as the portal gives it: 1 dark, 2 light, 0 none (light); absent
    // when the portal cannot be reached.
    static std::optional<Scheme> desktopScheme();
    // The scheme a portal "color-scheme" value stands for.
    static Scheme schemeFromPortalValue(unsigned value);

    static QPalette palette(Scheme scheme);

    // Whether the desktop asks applications for less animation: the portal's
    // "org.freedesktop.appearance" "reduced-motion" (1), else GNOME's "enable-animations" turned
    // off. False when neither can be read.
    static bool prefersReducedMotion();
};

} // namespace nembor
