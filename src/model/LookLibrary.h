#pragma once

// The looks the user saved, kept in the user defaults under "looks" as a JSON list, in the order
// they were first saved.
//
// Threads: main thread only.

#include "model/Look.h"

#include "platform/core/SettingsStore.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <vector>

namespace nembor {

class LookLibrary : public QObject {
    Q_OBJECT

public:
    // Made with no looks, then load().
    explicit LookLibrary(SettingsStore& defaults, QObject* parent = nullptr);

    // The application's library over the shared user defaults, made on first use.
    static LookLibrary& shared();

    const std::vector<Look>& saved() const { return saved_; }
    // Stores the list, announcing only a change; does not write the user defaults.
    void setSaved(const std::vector<Look>& looks);

    // Re-reads "looks". A look that cannot be read is left out; the others stay.
    void load();
    // Saves the style, its content removed, under the name trimmed of white space: replaces the
    // style of a look whose name matches ignoring letter case (keeping its id and name), else adds
    // a look with a new id. A name that is empty once trimmed saves nothing.
    void save(const ProjectStyle& style, const QString& name);
    // Removes the look with the id, then writes the list (also when nothing was removed).
    void remove(const QUuid& id);
    // Writes the list to "looks"; a list that cannot be encoded writes nothing.
    void persist();

Q_SIGNALS:
    void savedChanged();

private:
    void storeChanged(const QString& key);

    SettingsStore& defaults_;
    std::vector<Look> saved_;
    bool writing_ = false;
};

} // namespace nembor
