#pragma once

// The strip over the guide editor: the tool picker (one symbol button per tool, named by the tool's
// title for screen readers) and the help text of the chosen tool. The picker works only while a
// step with a picture is selected; the help shows whatever is selected.
//
// Threads: main thread only.

#include <QWidget>

#include <map>

class QButtonGroup;
class QLabel;
class QToolButton;

namespace nembor {

class GuideEditorModel;

class GuideToolbar : public QWidget {
    Q_OBJECT
public:
    explicit GuideToolbar(GuideEditorModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshIcons();

    GuideEditorModel& model_;
    QWidget* picker_ = nullptr;
    std::map<int, QToolButton*> buttons_;
    QLabel* help_ = nullptr;
};

} // namespace nembor
