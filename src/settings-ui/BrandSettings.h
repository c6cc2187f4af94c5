#pragma once

// The Brand page: the logo (Choose…, Replace…, Remove; a failed import shown in orange under it),
// the brand colour switch with its colour, and the brand font ("System" or an installed family).
// The page keeps nothing: every control reads and writes the brand kit.
//
// Threads: main thread only.

#include "settings-kit/RZPage.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace nembor {

class BrandKit;
class RZButton;
class RZRow;
class RZText;
class RZToggleRow;

class BrandSettings : public RZPage {
    Q_OBJECT
public:
    explicit BrandSettings(BrandKit& brand, QWidget* parent = nullptr);

    // The families offered: their names without a foundry tag, those not starting with ".", each
    // once, in plain character order.
    static QStringList offeredFamilies(QStringList families);
    // A family name without the font database's foundry tag: "C059 [urw]" → "C059".
    static QString familyName(QString family);

    // Imports a picture as the logo, showing a failure under the logo row.
    void importLogo(const QString& file);

    RZToggleRow* colorSwitch() const { return colorSwitch_; }
    RZRow* colorRow() const { return colorRow_; }
    QComboBox* fontMenu() const { return font_; }
    QLabel* problemText() const { return problem_; }

private:
    void refresh();
    void chooseLogo();

    BrandKit& brand_;
    QLabel* logo_;
    QLabel* noLogo_;
    QPushButton* choose_;
    QPushButton* remove_;
    QLabel* problem_;
    RZToggleRow* colorSwitch_;
    RZRow* colorRow_;
    RZButton* colorButton_;
    QComboBox* font_;
};

} // namespace nembor
