#pragma once

// The open project and guide windows, one per package, keyed by the package's canonical path (its
// real path when it exists, else its clean absolute path). Opening a package whose window is open
// brings that window forward; otherwise the maker of its kind makes the window, which is
// registered, given the application's menu bar and shown. A window leaves the registry when it is
// destroyed.
//
// The makers are the project and guide windows' own; until one is set, opening that kind does
// nothing but note the request (requests()), so that the routing can be followed.
//
// Threads: main thread only.

#include "app/DocumentRouting.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace nembor {

class DocumentWindows : public QObject {
    Q_OBJECT

public:
    // Makes the window of a package (not shown yet); nullptr when it cannot.
    using Maker = std::function<QWidget*(const QString& package)>;
    // Gives a new top-level window its menu bar.
    using MenuInstaller = std::function<void(QWidget* window)>;

    explicit DocumentWindows(QObject* parent = nullptr);

    void setMaker(DocumentKind kind, Maker maker);
    void setMenuInstaller(MenuInstaller installer) { installMenu_ = std::move(installer); }

    // The registry key of a location.
    static QString key(const QString& location);

    // Opens a package in a window of the given kind.
    void open(DocumentKind kind, const QString& location);
    // Opens a package in the window its extension routes it to.
    void route(const QString& location) { open(documentKind(location), location); }

    // The open window of a location, or nullptr.
    QWidget* window(const QString& location) const;
    int count() const;

    struct Request {
        DocumentKind kind;
        QString location;
    };
    // Every open request in order, whatever became of it.
    const std::vector<Request>& requests() const { return requests_; }

private:
    Maker makers_[2];
    MenuInstaller installMenu_;
    QHash<QString, QPointer<QWidget>> windows_;
    std::vector<Request> requests_;
};

} // namespace nembor
