#include "settings-ui/BrandSettings.h"

#include "model/BrandKit.h"
#include "platform/widgets/FilePanel.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

const RGBA defaultBrandColor = RGBA::fromHex(QStringLiteral("#F28522"));

} // namespace

QString BrandSettings::familyName(QString family) {
    // The font database tells apart families of the same name from several foundries by adding
    // the foundry in brackets ("C059 [urw]"); people know the family by its name alone.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return family.remove(foundry);
}

QStringList BrandSettings::offeredFamilies(QStringList families) {
    for (QString& family : families)
        family = familyName(family);
    families.erase(std::remove_if(families.begin(), families.end(),
                                  [](const QString& name) { return name.startsWith(QLatin1Char('.')); }),
                   families.end());
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

BrandSettings::BrandSettings(BrandKit& brand, QWidget* parent) : RZPage(parent), brand_(brand) {
    auto* intro = RZText::secondary(
        localized("Set your logo, colour and font once; any project can use them from its Look page."), 12.5);
    intro->setContentsMargins(2, 0, 2, 0);
    addWidget(intro);

    logo_ = new QLabel;
    logo_->setFixedHeight(40);
    noLogo_ = new RZText(localized("No logo"), RZColor::secondaryText, rzSystemFont(13));
    remove_ = pageButton(localized("Remove"), [this] { brand_.removeLogo(); });
    choose_ = pageButton(localized("Choose…"), [this] { chooseLogo(); });
    problem_ = new QLabel;
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    auto* logoGroup = new RZGroup(localized("Logo"), nullptr, problem_);
    logoGroup->addRow(new RZFreeRow(lineOf({logo_, noLogo_, nullptr, remove_, choose_})));
    addWidget(logoGroup);

    colorSwitch_ = new RZToggleRow(localized("Brand color"), std::nullopt);
    connect(colorSwitch_, &RZToggleRow::toggled, this, [this](bool on) {
        if (!on)
            brand_.setColor(std::nullopt);
        else if (!brand_.color())
            brand_.setColor(defaultBrandColor);
    });
    colorButton_ = colorWell(
        localized("Color"), [this] { return brand_.color().value_or(defaultBrandColor); },
        [this](const RGBA& color) { brand_.setColor(color); });
    colorRow_ = new RZRow(localized("Color"), std::nullopt, colorButton_);
    auto* colorGroup = new RZGroup(localized("Color"));
    colorGroup->addRow(colorSwitch_);
    colorGroup->addRow(colorRow_);
    addWidget(colorGroup);

    std::vector<std::pair<QString, QVariant>> fonts{{localized("System"), QString()},
                                                    {QString(), QVariant()}};
    for (const QString& family : offeredFamilies(QFontDatabase::families()))
        fonts.emplace_back(family, family);
    font_ = menuPicker(localized("Font"), fonts, [this](const QVariant& value) {
        const QString family = value.toString();
        brand_.setFontFamily(family.isEmpty() ? std::nullopt : std::optional(family));
    });
    auto* fontGroup = new RZGroup(localized("Font"));
    fontGroup->addRow(new RZRow(localized("Font"), std::nullopt, font_));
    addWidget(fontGroup);

    connect(&brand_, &BrandKit::logoChanged, this, &BrandSettings::refresh);
    connect(&brand_, &BrandKit::colorChanged, this, &BrandSettings::refresh);
    connect(&brand_, &BrandKit::fontFamilyChanged, this, &BrandSettings::refresh);
    refresh();
}

void BrandSettings::chooseLogo() {
    FilePanelRequest request;
    request.title = localized("Choose a logo. A PNG with a clear background looks best.");
    request.prompt = localized("Choose");
    request.mimeTypes = {QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),
                         QStringLiteral("image/webp"), QStringLiteral("image/svg+xml"),
                         QStringLiteral("image/tiff"), QStringLiteral("image/gif")};
    QPointer<BrandSettings> self(this);
    chooseFile(request, window(), [self](std::optional<QString> file) {
        if (self && file) self->importLogo(*file);
    });
}

void BrandSettings::importLogo(const QString& file) {
    const auto result = brand_.setLogo(file);
    problem_->setText(result ? QString() : result.error().message);
    refresh();
}

void BrandSettings::refresh() {
    const bool hasLogo = brand_.logo().has_value();
    logo_->setVisible(hasLogo);
    if (hasLogo) logo_->setPixmap(QPixmap(*brand_.logo()).scaledToHeight(40, Qt::SmoothTransformation));
    noLogo_->setVisible(!hasLogo);
    remove_->setVisible(hasLogo);
    choose_->setText(hasLogo ? localized("Replace…") : localized("Choose…"));
    problem_->setVisible(!problem_->text().isEmpty());
    QPalette palette = problem_->palette();
    palette.setColor(QPalette::WindowText, RZColor::attention.resolve(this));
    problem_->setPalette(palette);

    colorSwitch_->setOn(brand_.color().has_value());
    colorRow_->setVisible(brand_.color().has_value());
    colorButton_->setSwatch(brand_.color().value_or(defaultBrandColor).toQColor());
    selectValue(font_, familyName(brand_.fontFamily().value_or(QString())));
}

} // namespace nembor
