#pragma once

// The "Captions" section of the text page. While a caption run works: its progress, "Cancel" and
// what it is doing. With captions: "Show captions", the style (with the word colour for the styles
// that colour the spoken word) and size, disabled while captions are hidden, then "Edit
// Captions…" and the "More" menu (the language and "Create Again"). Without captions: what
// making them does (on this computer), the language and "Create Captions". The last failure
// stands under every state.
//
// The languages are the installed recognition models, read when the section first shows and the
// list is still empty. Recognition runs in the editor model's caption job on a worker.
//
// Threads: main thread only.

#include "inspector/CaptionEditor.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace nembor {

class ColorWell;
class EditorModel;
class TintedLabel;

// What the section shows.
enum class CaptionSectionState { working, created, notCreated };
CaptionSectionState captionSectionState(bool working, bool hasCaptions);

// A language entry of the picker: its identifier and its name.
struct CaptionLanguageEntry {
    QString identifier;
    QString name;
    bool operator==(const CaptionLanguageEntry&) const = default;
};
// The offered languages in their order, then the current choice when none of them is it.
std::vector<CaptionLanguageEntry> captionLanguageEntries(const std::vector<QString>& offered,
                                                         const QString& current);

class CaptionSection : public QWidget {
    Q_OBJECT
public:
    explicit CaptionSection(EditorModel& model, QWidget* parent = nullptr);
    // The open caption editor sheet, if any.
    CaptionEditor* editor() const { return editor_; }
    QMenu* moreMenu() const { return moreMenu_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshLanguages();
    void openEditor();

    EditorModel& model_;
    QWidget* working_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* stageText_ = nullptr;
    QWidget* created_ = nullptr;
    QWidget* look_ = nullptr;
    QComboBox* style_ = nullptr;
    ColorWell* wordColor_ = nullptr;
    QLabel* styleHelp_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QWidget* notCreated_ = nullptr;
    QComboBox* language_ = nullptr;
    QWidget* errorRow_ = nullptr;
    TintedLabel* error_ = nullptr;
    std::vector<CaptionLanguageEntry> entries_;
    QPointer<CaptionEditor> editor_;
};

} // namespace nembor
