#pragma once

// The sheet in which the caption lines are corrected: one row per line, in stored order, with
// its start (a click shows that moment in the preview), its text (every change is stored at once
// and a burst of typing joins one undo step) and a remove button. "Done" (Return) closes it. The
// rows follow the style: an undo, a removal or a new run shows at once, while a field being typed
// in keeps its text and cursor.
//
// Threads: main thread only.

#include <QDialog>
#include <QUuid>

#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nembor {

class EditorModel;

class CaptionEditor : public QDialog {
    Q_OBJECT
public:
    explicit CaptionEditor(EditorModel& model, QWidget* parent = nullptr);

    // The text field of each row, in order.
    std::vector<QLineEdit*> fields() const;
    std::vector<QPushButton*> timeButtons() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QUuid id;
        QWidget* widget = nullptr;
        QPushButton* time = nullptr;
        QLineEdit* text = nullptr;
    };
    void refresh();
    void rebuild();
    void commit(const QUuid& id, const QString& text);

    EditorModel& model_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    std::vector<Row> rows_;
};

} // namespace nembor
