#pragma once

// The panel of "Open Project…": one or several project or guide packages, chosen as files although
// they are folders. A package is never walked into: a double click, Return or Open on packages
// chooses them; on one ordinary folder it goes into that folder; a selection mixing packages with
// ordinary folders chooses nothing.
//
// Threads: main thread only.

#include <QFileDialog>
#include <QStringList>

namespace nembor {

// What confirming a selection does.
enum class OpenPanelStep { choose, enterFolder, stay };
OpenPanelStep openPanelStep(const QStringList& selected);

class OpenPanel : public QFileDialog {
    Q_OBJECT

public:
    // A panel starting in startFolder.
    explicit OpenPanel(const QString& startFolder, QWidget* parent = nullptr);

    // The packages chosen, in the order of the panel's selection; empty before a confirmation.
    QStringList chosen() const { return chosen_; }

    // Runs the panel modally and gives the chosen packages; empty when it was cancelled.
    static QStringList choose(const QString& startFolder, QWidget* parent = nullptr);

public Q_SLOTS:
    void accept() override;

private:
    void takeEnteredFolder(const QString& folder);

    QString lastFolder_;
    QStringList chosen_;
};

} // namespace nembor
