#pragma once

// The application's user defaults: one key-value store over an INI file (QSettings), with the
// launch arguments "-key value" laid over it. A launch argument wins over the stored value for
// the whole run and is never written back: setting or removing such a key changes the file, but
// reads keep giving the argument until the next launch.
//
// Values are read by type; a value that is missing or does not read as the asked type gives
// nothing. Launch arguments are text and are read the same way (booleans as "YES"/"NO",
// "true"/"false" or "1"/"0"; bytes as the text's UTF-8).
//
// Threads: main thread only (changed() is emitted on the calling thread).

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace nembor {

class SettingsStore : public QObject {
    Q_OBJECT

public:
    // A store over the INI file at iniPath (made on the first write), with launchArguments laid
    // over it. The arguments are given as the program received them, program name first.
    explicit SettingsStore(const QString& iniPath, const QStringList& launchArguments = {},
                           QObject* parent = nullptr);
    ~SettingsStore() override;

    // The application-wide store: "KavrelNembor/KavrelNembor.conf" under the XDG config folder,
    // with the application's command line. Made on first use unless setShared gave one.
    static SettingsStore& shared();
    // Makes store the application-wide one (the caller keeps it alive); nullptr goes back to the
    // default made on next use.
    static void setShared(SettingsStore* store);
    // The INI file the application-wide store uses by default.
    static QString defaultFilePath();

    // The "-key value" pairs of a command line (the first element, the program, is skipped;
    // arguments starting with "--" are not keys).
    static QHash<QString, QString> parseLaunchArguments(const QStringList& arguments);

    QString filePath() const;

    bool contains(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<int> intValue(const QString& key) const;
    std::optional<QString> textValue(const QString& key) const;
    std::optional<QByteArray> bytesValue(const QString& key) const;

    bool boolValue(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    double doubleValue(const QString& key, double fallback) const {
        return doubleValue(key).value_or(fallback);
    }
    int intValue(const QString& key, int fallback) const { return intValue(key).value_or(fallback); }

    // Writes go to the file at once; changed(key) follows when the stored value differs.
    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setInt(const QString& key, int value);
    void setText(const QString& key, const QString& value);
    void setBytes(const QString& key, const QByteArray& value);
    void remove(const QString& key);

    // Writes pending changes to the file now.
    void sync();

Q_SIGNALS:
    void changed(const QString& key);

private:
    // The argument's text when a launch argument gives the key, else the stored value.
    std::optional<QVariant> lookup(const QString& key) const;
    void store(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> settings_;
    QHash<QString, QString> arguments_;
};

} // namespace nembor
