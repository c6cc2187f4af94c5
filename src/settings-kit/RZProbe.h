#pragma once

// The layout probe: kit widgets and settings pages mark their telling elements with a name
// ("box", "separator", "title", ...). When a probe has been placed on an ancestor, each marked
// widget writes its laid-out frame (and some their text) into it, so a test can read where every
// named element ended up. The application never places a probe; without one a mark records
// nothing.
//
// Frames are in the coordinate space of the nearest ancestor marked as the kit's coordinate space
// (the settings shell), else of the top-level window. Several widgets may share a name; each keeps
// its own instance id. Entries are only added or overwritten, never removed.
//
// Threads: main thread only.

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace nembor {

class RZProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::map<QString, std::map<QUuid, QRectF>> frames;
    std::map<QString, std::map<QUuid, QString>> recordedTexts;

    void recordFrame(const QString& name, const QUuid& id, const QRectF& frame);
    void recordText(const QString& name, const QUuid& id, const QString& text);

    // The frames recorded under a name, sorted top to bottom, then left to right.
    std::vector<QRectF> framesNamed(const QString& name) const;
    // The one frame recorded under a name; none when there are none or several.
    std::optional<QRectF> frameNamed(const QString& name) const;
    std::vector<QString> textsNamed(const QString& name) const;

    // Places a probe into the environment of a widget and everything below it (nullptr removes it).
    static void place(QWidget* root, RZProbe* probe);
    // The probe in a widget's environment, if any.
    static RZProbe* find(const QWidget* widget);
    // Names a widget as the space in which frames below it are measured.
    static void markCoordinateSpace(QWidget* widget);
    static QWidget* coordinateSpace(QWidget* widget);
};

// Marks a widget's frame under a name.
void rzProbe(QWidget* widget, const QString& name);

// Records a text under a name for a widget: at the widget's first appearance when a probe is present
// and the text is not none, and at every later change to a text. A text that becomes none keeps
// the last recorded one.
class RZProbeText : public QObject {
    Q_OBJECT
public:
    RZProbeText(QWidget* widget, QString name, std::optional<QString> text);
    void setText(std::optional<QString> text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record();
    QWidget* widget_;
    QString name_;
    std::optional<QString> text_;
    QUuid id_ = QUuid::createUuid();
    bool appeared_ = false;
};

} // namespace nembor
