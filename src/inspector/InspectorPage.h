#pragma once

// The inspector's four pages, their stored names and titles, the rule that turns the inspector to
// the page of what was just selected, and the one page every project window shows: it is kept in
// the user default "inspectorPage", so choosing a page in one window turns the others too and the
// choice survives a relaunch.
//
// Threads: main thread only.

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace nembor {

class SettingsStore;

enum class InspectorPage { edit, look, text, sound };

inline constexpr std::array allInspectorPages{InspectorPage::edit, InspectorPage::look, InspectorPage::text,
                                              InspectorPage::sound};

// "edit", "look", "text", "sound".
QString rawValue(InspectorPage page);
// The page of a stored name; none for any other text.
std::optional<InspectorPage> inspectorPageFromRaw(const QString& raw);
QString title(InspectorPage page);

// What was just selected elsewhere in the editor.
enum class InspectorSelection { zoom, cameraMoment, text, callout };
// The page that shows it: zooms and camera moments on the edit page, texts and callouts on the
// text page.
InspectorPage pageShowing(InspectorSelection selection);

// The page every inspector shows, over the user defaults.
class InspectorPageStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* key = "inspectorPage";

    // The shared store over the application's user defaults.
    static InspectorPageStore& shared();
    explicit InspectorPageStore(SettingsStore& defaults, QObject* parent = nullptr);

    // The stored page; edit when none or an unknown one is stored.
    InspectorPage page() const;
    void setPage(InspectorPage page);

Q_SIGNALS:
    void pageChanged(nembor::InspectorPage page);

private:
    SettingsStore& defaults_;
};

} // namespace nembor
