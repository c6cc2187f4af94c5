#pragma once

// The Settings window: one per run, made on the first show and kept (closing only hides it), an
// RZShell over the nine sections whose page is built for the selected section only, with the
// footer's support link and application line and the About page. Its frame is kept under
// "Settings". While it is open the permission states are refreshed every 2 s (and whenever it
// becomes active); closing it stops that timer and any sound preview.
//
// The application opens it only through show(): its settings command (Ctrl+,) and the About window
// with no section, the home window's storage bar with the Storage section.
//
// Threads: main thread only.

#include "settings-ui/SettingsContext.h"
#include "settings-ui/SettingsPermissions.h"
#include "settings-ui/SettingsSection.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace nembor {

class RZShell;
class RZWindow;
struct RZAboutContent;
struct RZFooter;

class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    SettingsWindowController(SettingsContext context,
                             SettingsPermissions::Reader reader = CapabilityProbe::current,
                             QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // The application's window over the shared models; the hooks are the application's (set
    // them before the first show).
    static void setHooks(SettingsHooks hooks);
    // The hooks new windows get.
    static const SettingsHooks& hooks();
    static SettingsWindowController& shared();
    // Opens the shared window, at a section when one is given.
    static void show(std::optional<SettingsSection> section);

    // Opens this controller's window (made on the first call), at a section when one is given.
    void open(std::optional<SettingsSection> section);

    RZWindow* window() const { return window_; }
    RZShell* shell() const { return shell_; }
    SettingsPermissions& permissions() { return permissions_; }
    const SettingsContext& context() const { return context_; }

    // The sidebar's width for the nine sections, the footer and the sections asking for attention.
    qreal sidebarWidth() const;
    RZFooter footer() const;
    RZAboutContent aboutContent() const;

    // The width of a list sidebar of the standard style for titles (each plus its extra width):
    // at least 160. sizeMode: 1 small, 2 medium, 3 large (anything else medium).
    static qreal listSidebarWidth(const QStringList& titles, const std::vector<qreal>& extras,
                                  int sizeMode = 2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWindow();
    // The section's page, named after its section for assistive technologies.
    QWidget* makePage(SettingsSection section);
    QWidget* makePageContent(SettingsSection section);
    void sectionsChanged();

    SettingsContext context_;
    SettingsPermissions permissions_;
    RZWindow* window_ = nullptr;
    RZShell* shell_ = nullptr;
};

} // namespace nembor
