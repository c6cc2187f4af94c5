#pragma once

// A number setting of the inspector: its title, its value as text in the interface's language
// (right-aligned, secondary) and a slider under them over a closed range with no
// step of its own. The value is read through the binding on every refresh and written through it
// on every movement; nothing is kept in the widget.
//
// Bound to the editor model (forStyle), every movement is one write through the model's one door.
// A press on the handle or the groove starts an undo step of its own; the writes of the drag
// that follows join it under the model's merge window, so a drag becomes one undo step. Keys
// write step by step and join under the window too. The slider refreshes when the model says the style's
// fields it reads have moved (undo, a look applied, another window).
//
// Threads: main thread only.

#include "editor/StyleChange.h"
#include "model/ProjectStyle.h"
#include "model/StyleFieldTable.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace nembor {

class EditorModel;

// The field table's entry for a number of the style set with a slider. A member the table gives
// no slider title is a fault of the program, which stops with a message.
const StyleFieldSpec<double>& styleSliderField(double ProjectStyle::*member);
// The translated title of that slider.
QString styleSliderTitle(const StyleFieldSpec<double>& field);

class LabeledSlider : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<double()> read;
        std::function<void(double)> write;
        // Called before the first write of a drag; may be empty.
        std::function<void()> dragStarted;
    };
    struct Range {
        double lower = 0;
        double upper = 1;
    };

    // title: the setting's name (translated by the caller); format: one "%f" conversion such as
    // "%.0f%%"; factor: what the value is multiplied by before it is formatted (100 for a fraction
    // shown as a percentage).
    LabeledSlider(const QString& title, Binding binding, Range range, const QString& format, double factor,
                  QWidget* parent = nullptr);

    // A slider over one number of the editor model's style: `read` gives it, `write` sets it on a
    // copy that goes through EditorModel::changeStyle; refreshes on a change of `fields`.
    using StyleRead = std::function<double(const ProjectStyle&)>;
    using StyleWrite = std::function<void(ProjectStyle&, double)>;
    static LabeledSlider* forStyle(EditorModel& model, const QString& title, StyleRead read, StyleWrite write,
                                   Range range, const QString& format, double factor, StyleFields fields,
                                   QWidget* parent = nullptr);
    // The slider of one number of the style as the style's field table declares it: its title
    // (translated here), its range and the member it reads and writes.
    static LabeledSlider* forStyleField(EditorModel& model, double ProjectStyle::*member,
                                        const QString& format, double factor, StyleFields fields,
                                        QWidget* parent = nullptr);

    // Reads the value again and shows it.
    void refresh();
    double value() const;
    QString valueText() const;
    QSlider* slider() const { return slider_; }
    // Positions of the slider over the range.
    static constexpr int steps = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double valueAt(int position) const;
    int positionOf(double value) const;

    Binding binding_;
    Range range_;
    QString format_;
    double factor_ = 1;
    QLabel* title_ = nullptr;
    QLabel* valueText_ = nullptr;
    QSlider* slider_ = nullptr;
    bool refreshing_ = false;
};

} // namespace nembor
