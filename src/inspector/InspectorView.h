#pragma once

// The inspector column of the project editor: the page picker ("Page": Edit, Look, Text, Sound),
// the current page's sections in a scrolling column, and the export footer under every page. The
// footer takes at most a third of the column's height (its choices scroll within it beyond that,
// its export area always shows), so the page keeps most of the column at every window size. The
// page is the one all project windows share (InspectorPageStore). Selecting a zoom or a camera
// moment elsewhere turns to the edit page, selecting a text or opening a callout to the text page.
// The inspector also hosts the hidden-area sheet (opened for the area the timeline asks for) and
// the "Export" alert that tells of a failed export.
//
// The sections come from factories that their own code installs (registerSection); a section
// without a factory is shown as its titled frame only.
//
// Threads: main thread only.

#include "inspector/InspectorPage.h"
#include "model/BlurRegion.h"

#include <QMessageBox>
#include <QPointer>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nembor {

class EditorModel;
class OutputFooter;

// What decides whether a section of the page table is shown.
struct InspectorConditions {
    bool hasSelectedZoom = false;
    bool hasCameraVideo = false;
    bool hasMicrophone = false;
    bool hasSystemAudio = false;

    static InspectorConditions of(const EditorModel& model);
};

// The sections of a page, top to bottom, by their names.
std::vector<QString> pageSections(InspectorPage page, const InspectorConditions& conditions);

class InspectorView : public QWidget {
    Q_OBJECT
public:
    using SectionFactory = std::function<QWidget*(EditorModel& model, QWidget* parent)>;
    // The view of a section of the page table ("ZoomSection", "Hide Areas", ...).
    static void registerSection(const QString& name, SectionFactory factory);
    // The hidden-area sheet: shown window-modal for a copy of an area; `close` ends it.
    using BlurSheetFactory = std::function<QWidget*(EditorModel& model, const BlurRegion& region, bool isNew,
                                                    std::function<void()> close, QWidget* parent)>;
    static void setBlurSheetFactory(BlurSheetFactory factory);

    // The inspector's width, and the margins of a page's column of sections inside its scroll area
    // (the right one leaves room between the rows and the scroll bar).
    static constexpr int columnWidth = 300;
    static constexpr QMargins pageMargins{16, 8, 16 + 8, 8};

    explicit InspectorView(EditorModel& model, InspectorPageStore& pages = InspectorPageStore::shared(),
                           QWidget* parent = nullptr);

    InspectorPage page() const { return shown_; }
    // The hidden area whose sheet is open, and whether it is a new one.
    struct EditingBlur {
        BlurRegion region;
        bool isNew = false;
    };
    const std::optional<EditingBlur>& editingBlur() const { return editingBlur_; }
    void editBlur(const BlurRegion& region, bool isNew);
    void closeBlurSheet();
    QMessageBox* exportAlert() const { return alert_; }

protected:
    // The wheel over the inspector scrolls its page (or footer) by a steady step; a pop-up, slider
    // or number field takes the wheel only while it has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(InspectorPage page);
    void rebuildPage();
    void turnTo(InspectorSelection selection);
    void openStoredBlur(const QUuid& id);
    void showExportError();

    EditorModel& model_;
    InspectorPageStore& pages_;
    InspectorPage shown_ = InspectorPage::edit;
    QButtonGroup* picker_ = nullptr;
    std::vector<QToolButton*> segments_;
    QScrollArea* scroll_ = nullptr;
    OutputFooter* footer_ = nullptr;
    std::optional<EditingBlur> editingBlur_;
    QPointer<QWidget> blurSheet_;
    QPointer<QMessageBox> alert_;
    InspectorConditions conditions_;
};

} // namespace nembor
