#include "model/BrandKit.h"

#include "model/GuideError.h"
#include "model/ProjectStyle.h"
#include "model/StorageLocations.h"
#include "platform/image/ImageFiles.h"
#include "platform/core/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace nembor {

namespace {

const QString colorKey = QString::fromLatin1(SettingsKey::brandColor);
const QString fontKey = QString::fromLatin1(SettingsKey::brandFont);
const QString brandFolderName = QStringLiteral("Brand");
const QString logoFileName = QStringLiteral("logo.png");
constexpr int longestLogoSide = 1024;

} // namespace

BrandKit::BrandKit(SettingsStore& defaults, QString applicationSupportFolder, QObject* parent)
    : QObject(parent), defaults_(defaults), applicationSupportFolder_(std::move(applicationSupportFolder)) {
    setColor(readColor());
    setFontFamily(readFontFamily());
    if (QFile::exists(logoPath())) logo_ = logoPath();
    connect(&defaults_, &SettingsStore::changed, this, &BrandKit::storeChanged);
}

BrandKit& BrandKit::shared() {
    static BrandKit* kit = new BrandKit(SettingsStore::shared(),
                                        StorageLocations::shared().environment().applicationSupportFolder);
    return *kit;
}

QString BrandKit::logoPath() const {
    return QDir(applicationSupportFolder_).filePath(brandFolderName + QLatin1Char('/') + logoFileName);
}

std::optional<RGBA> BrandKit::readColor() const {
    const auto data = defaults_.bytesValue(colorKey);
    if (!data) return std::nullopt;
    auto color = decodeJsonBytes<RGBA>(*data);
    if (!color) return std::nullopt;
    return *color;
}

std::optional<QString> BrandKit::readFontFamily() const {
    return defaults_.textValue(fontKey);
}

void BrandKit::setLogoLocation(const std::optional<QString>& location) {
    if (location == logo_) return;
    logo_ = location;
    Q_EMIT logoChanged();
}

void BrandKit::setColor(const std::optional<RGBA>& value) {
    const bool differs = value != color_;
    color_ = value;
    if (differs) Q_EMIT colorChanged();
    saveColor();
}

void BrandKit::saveColor() {
    writing_ = true;
    const QJsonValue json = color_ ? toJson(*color_) : QJsonValue();
    if (color_ && hasOnlyFiniteNumbers(json))
        defaults_.setBytes(colorKey, compactJsonBytes(json));
    else
        defaults_.remove(colorKey);
    writing_ = false;
}

void BrandKit::setFontFamily(const std::optional<QString>& value) {
    const bool differs = value != fontFamily_;
    fontFamily_ = value;
    if (differs) Q_EMIT fontFamilyChanged();
    writing_ = true;
    if (fontFamily_)
        defaults_.setText(fontKey, *fontFamily_);
    else
        defaults_.remove(fontKey);
    writing_ = false;
}

void BrandKit::reload() {
    if (const auto color = readColor(); color != color_) setColor(color);
    if (const auto font = readFontFamily(); font != fontFamily_) setFontFamily(font);
}

void BrandKit::storeChanged(const QString& key) {
    if (writing_) return;
    if (key == colorKey) {
        if (const auto color = readColor(); color != color_) setColor(color);
    } else if (key == fontKey) {
        if (const auto font = readFontFamily(); font != fontFamily_) setFontFamily(font);
    }
}

std::expected<void, FileError> BrandKit::setLogo(const QString& pictureLocation) {
    const auto picture = loadImageFile(pictureLocation, longestLogoSide);
    if (!picture) return std::unexpected(FileError{message(GuideError::unreadableImage)});
    const QString folder = QDir(applicationSupportFolder_).filePath(brandFolderName);
    if (!QDir().mkpath(folder)) {
        //: The folder for the brand logo could not be made; %1 is its path
        return std::unexpected(FileError{
            QCoreApplication::translate("BrandKit", "The folder “%1” could not be created.").arg(folder)});
    }
    if (auto written = writeImageFile(*picture, logoPath(), "png"); !written) return written;
    // Observers hear of the new picture even though the location is the same as before.
    setLogoLocation(std::nullopt);
    setLogoLocation(logoPath());
    return {};
}

void BrandKit::removeLogo() {
    if (logo_) QFile::remove(*logo_);
    setLogoLocation(std::nullopt);
}

} // namespace nembor
