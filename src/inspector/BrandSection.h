#pragma once

// The "Brand" section of the look page: the project's logo (its thumbnail, "Replace…", remove,
// position, size, opacity and whether it shows on the cards) or the buttons that add one (the
// brand kit's logo, or a picture of the user's own), the font of the project's texts, and "Use the
// Brand Color" while the brand kit has a colour. It follows the project's style and the brand kit.
//
// Threads: main thread only.

#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace nembor {

class BrandKit;
class EditorModel;
class PictureLoader;
class PositionGrid;

// The fonts offered, in order: the installed brand families, then the brand kit's family and the
// project's own family when set and not already listed.
QStringList brandFontChoices(const QStringList& installedBrandFamilies,
                             const std::optional<QString>& brandFamily,
                             const std::optional<QString>& projectFamily);

// The logo as a small picture: fitted into 120 by 36 points, aligned leading; the "photo" symbol
// while the file is missing or unreadable. Decoded on a worker.
class LogoThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit LogoThumbnail(QWidget* parent = nullptr);
    void showFile(const QString& folder, const QString& name);
    bool hasPicture() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureLoader* loader_ = nullptr;
};

class BrandSection : public QWidget {
    Q_OBJECT
public:
    explicit BrandSection(EditorModel& model, QWidget* parent = nullptr);
    BrandSection(EditorModel& model, BrandKit& brand, QWidget* parent = nullptr);
    LogoThumbnail* thumbnail() const { return thumbnail_; }

private:
    void refresh();
    void refreshFonts();

    EditorModel& model_;
    BrandKit& brand_;
    QWidget* logoRows_ = nullptr;
    LogoThumbnail* thumbnail_ = nullptr;
    PositionGrid* position_ = nullptr;
    QWidget* addRow_ = nullptr;
    QPushButton* addBrandLogo_ = nullptr;
    QPushButton* addLogo_ = nullptr;
    QComboBox* font_ = nullptr;
    QStringList fonts_;
    QPushButton* brandColor_ = nullptr;
};

} // namespace nembor
