#pragma once

// The "Callouts" section of the text page: a hint while there are none, one row per callout (its
// kind's symbol in its colour, its title, its start as a button that goes there, edit and remove),
// and the "Add Callout" menu of the six kinds. Editing and adding open the callout editor through
// the editor model.
//
// Threads: main thread only.

#include "model/Callout.h"
#include "window-kit/ItemSymbols.h"

#include <QString>
#include <QWidget>

namespace nembor {

class EditorModel;
class SectionRows;

// A row's title: a number's or note's own text when it has one, else the kind's name.
QString calloutRowTitle(const Callout& callout);

class CalloutSection : public QWidget {
    Q_OBJECT
public:
    explicit CalloutSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void rebuildRows();

    EditorModel& model_;
    QWidget* hint_ = nullptr;
    SectionRows* rows_ = nullptr;
};

} // namespace nembor
