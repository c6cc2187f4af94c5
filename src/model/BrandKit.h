#pragma once

// The user's brand: a logo picture ("Brand/logo.png" in the application's data folder), a brand
// colour (user defaults "brandColor", the colour's JSON data) and a brand font family (user
// defaults "brandFont", text).
//
// Setters store the value and announce only a real change; the colour and font setters write
// their key every time. reload() re-reads the colour and font (after settings synchronisation
// rewrote them) and assigns what differs; the same happens whenever another writer changes one
// of the two keys in the store.
//
// Threads: main thread only.

#include "model/RGBA.h"

#include "platform/core/Files.h"
#include "platform/core/SettingsStore.h"

#include <QObject>
#include <QString>

#include <expected>
#include <optional>

namespace nembor {

class BrandKit : public QObject {
    Q_OBJECT

public:
    // Reads the stored colour and font (writing each back, so an unreadable colour is removed)
    // and takes the logo when its file exists under applicationSupportFolder.
    BrandKit(SettingsStore& defaults, QString applicationSupportFolder, QObject* parent = nullptr);

    // The application's brand kit over the shared user defaults and the application's data
    // folder of the storage locations, made on first use.
    static BrandKit& shared();

    const std::optional<QString>& logo() const { return logo_; }
    const std::optional<RGBA>& color() const { return color_; }
    const std::optional<QString>& fontFamily() const { return fontFamily_; }

    // Where the logo file lives (whether or not it exists).
    QString logoPath() const;

    void setLogoLocation(const std::optional<QString>& location);
    // Stores the colour, announcing only a change, then saveColor() in every case.
    void setColor(const std::optional<RGBA>& value);
    // Writes "brandFont", or removes it for no font, in every case.
    void setFontFamily(const std::optional<QString>& value);

    // Writes the colour's data under "brandColor", or removes the key when there is none.
    void saveColor();
    // Re-reads the colour and font and assigns those that differ. The logo file is not looked at.
    void reload();

    // Imports a picture as the logo: read upright at most 1024 pixels on its longer side and
    // written as PNG over the old logo, which stays until the new file is complete. Fails with
    // "The picture could not be read." or the file system's sentence; the logo is then unchanged.
    std::expected<void, FileError> setLogo(const QString& pictureLocation);
    // Deletes the logo file (ignoring failure) and clears the logo.
    void removeLogo();

Q_SIGNALS:
    void logoChanged();
    void colorChanged();
    void fontFamilyChanged();

private:
    std::optional<RGBA> readColor() const;
    std::optional<QString> readFontFamily() const;
    void storeChanged(const QString& key);

    SettingsStore& defaults_;
    QString applicationSupportFolder_;
    std::optional<QString> logo_;
    std::optional<RGBA> color_;
    std::optional<QString> fontFamily_;
    bool writing_ = false;
};

} // namespace nembor
