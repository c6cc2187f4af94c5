#pragma once

// The frame of a settings window. Wide layout: the sidebar (its width from sidebarWidth, less the
// 1 pt divider), the divider, and a column of the page header over the selected section's page.
// Narrow layout: a list of the sections from which one page at a time is opened, with a back
// control in its header. The shell stores no selection: it reads and writes the binding, and shows
// the page and header accessory that the builders make for the current selection only. The host
// decides which layout shows (setNarrow); the application's settings window keeps the wide one.
//
// The shell is the coordinate space of the layout probe and paints the page background; Escape is
// left to the window or panel host.
//
// Threads: main thread only.

#include "settings-kit/RZBinding.h"
#include "settings-kit/RZShellTypes.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;
class QVBoxLayout;

namespace nembor {

class RZHeader;
class RZSidebar;

// Measures a text set in one line in a font, in points.
using RZTextMeasure = std::function<qreal(const QString& text, const QFont& font)>;

class RZShell : public QWidget {
    Q_OBJECT
public:
    // Builds a section's page or its header accessory (null: none). Called for the selected
    // section only, each time the shell shows it.
    using Builder = std::function<QWidget*(const RZSection& section)>;

    RZShell(std::vector<RZSection> sections, RZBinding<QString> selection, RZChrome chrome,
            QString closeTitle, QString sidebarLabel, RZFooter footer, std::function<void()> onClose,
            Builder page, Builder accessory, QWidget* parent = nullptr);

    // The width of the sidebar column including its divider, from the section titles, the footer and
    // the titles of the sections that carry an attention marker.
    static qreal sidebarWidth(const QStringList& titles, const RZFooter& footer,
                              const QStringList& attentionTitles, const RZTextMeasure& measure = nullptr);
    qreal sidebarWidth() const;

    bool isNarrow() const { return narrow_; }
    void setNarrow(bool narrow);
    // In the narrow layout: whether the list of sections shows (else the selected page).
    bool showsList() const { return showsList_; }

    // New sections (titles or attention markers changed); the sidebar is rebuilt and resized.
    void setSections(std::vector<RZSection> sections);
    // The binding's value changed elsewhere: header and page follow it. (The shell renders from its
    // first appearance on; before that nothing is built.)
    void reload();

    RZSidebar* sidebar() const { return sidebar_; }
    RZHeader* header() const { return header_; }
    QWidget* page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const RZSection* selectedSection() const;
    void buildWide();
    void buildList();
    void showScreen();
    void showCurrentScreen();
    void showSelection();
    void openFromList(const QString& id);

    std::vector<RZSection> sections_;
    RZBinding<QString> selection_;
    RZChrome chrome_;
    QString closeTitle_;
    QString sidebarLabel_;
    RZFooter footer_;
    std::function<void()> onClose_;
    Builder pageBuilder_;
    Builder accessoryBuilder_;
    bool narrow_ = false;
    bool showsList_ = true;
    bool rendered_ = false; // the shell shows something from its first appearance on

    QStackedLayout* screens_;
    QWidget* wide_ = nullptr;
    RZSidebar* sidebar_ = nullptr;
    QVBoxLayout* wideColumn_ = nullptr;
    QWidget* widePageSlot_ = nullptr;
    QWidget* list_ = nullptr;
    QWidget* narrowPage_ = nullptr;
    QVBoxLayout* narrowColumn_ = nullptr;
    QWidget* narrowPageSlot_ = nullptr;
    RZHeader* header_ = nullptr;
    QWidget* page_ = nullptr;
};

} // namespace nembor
