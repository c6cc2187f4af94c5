#include "inspector/BrandSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/PictureLoader.h"
#include "inspector/PositionGrid.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/BrandKit.h"
#include "platform/icons/SystemSymbol.h"
#include "render/BrandFonts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace nembor {

namespace {

constexpr double defaultLogoSize = 0.08;
constexpr double defaultLogoOpacity = 0.85;
constexpr int thumbnailWidth = 120;
constexpr int thumbnailHeight = 36;

} // namespace

QStringList brandFontChoices(const QStringList& installedBrandFamilies,
                             const std::optional<QString>& brandFamily,
                             const std::optional<QString>& projectFamily) {
    QStringList choices = installedBrandFamilies;
    for (const auto& extra : {brandFamily, projectFamily})
        if (extra && !choices.contains(*extra)) choices.append(*extra);
    return choices;
}

LogoThumbnail::LogoThumbnail(QWidget* parent) : QWidget(parent) {
    loader_ = new PictureLoader(2 * thumbnailWidth, this);
    connect(loader_, &PictureLoader::loaded, this, [this] {
        update();
        Q_EMIT loaded();
    });
    setAccessibleName(tr("Logo"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LogoThumbnail::showFile(const QString& folder, const QString& name) {
    loader_->load(folder, name);
}

bool LogoThumbnail::hasPicture() const {
    return !loader_->picture().isNull();
}

QSize LogoThumbnail::sizeHint() const {
    return {thumbnailWidth, thumbnailHeight};
}

void LogoThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& picture = loader_->picture();
    if (picture.isNull()) {
        const QPixmap symbol =
            symbolPixmap(QStringLiteral("photo"), 20, themeColor(ThemeRole::secondaryText, palette()));
        painter.drawPixmap(0, (height() - 20) / 2, symbol);
        return;
    }
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, (height() - fitted.height()) / 2), fitted), picture);
}

BrandSection::BrandSection(EditorModel& model, QWidget* parent)
    : BrandSection(model, BrandKit::shared(), parent) {}

BrandSection::BrandSection(EditorModel& model, BrandKit& brand, QWidget* parent)
    : QWidget(parent), model_(model), brand_(brand) {
    setObjectName(QStringLiteral("brandSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Brand"), this));

    logoRows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(logoRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto* logoLine = new QHBoxLayout();
    thumbnail_ = new LogoThumbnail(logoRows_);
    logoLine->addWidget(thumbnail_);
    logoLine->addStretch(1);
    auto* replace = new QPushButton(tr("Replace…"), logoRows_);
    replace->setFlat(true);
    replace->setAccessibleName(tr("Replace the logo"));
    connect(replace, &QPushButton::clicked, this, [this] { model_.chooseLogo(window()); });
    logoLine->addWidget(replace);
    auto* remove = new SymbolButton(QStringLiteral("trash"), tr("Remove the logo"), logoRows_);
    connect(remove, &QToolButton::clicked, this, [this] { model_.removeLogo(); });
    logoLine->addWidget(remove);
    rows->addLayout(logoLine);

    auto* positionLine = new QHBoxLayout();
    positionLine->addWidget(new QLabel(tr("Position"), logoRows_), 0, Qt::AlignTop);
    positionLine->addStretch(1);
    position_ = new PositionGrid(logoRows_);
    position_->setAccessibleName(tr("Logo position"));
    connect(position_, &PositionGrid::picked, this, [this](TextHorizontal h, TextVertical v) {
        model_.changeStyle([h, v](ProjectStyle& s) {
            if (!s.logo) return;
            s.logo->horizontal = h;
            s.logo->vertical = v;
        });
    });
    positionLine->addWidget(position_);
    rows->addLayout(positionLine);
    auto* size = LabeledSlider::forStyle(
        model, tr("Size"), [](const ProjectStyle& s) { return s.logo ? s.logo->size : defaultLogoSize; },
        [](ProjectStyle& s, double v) {
            if (s.logo) s.logo->size = v;
        },
        {0.04, 0.2}, QStringLiteral("%.0f%%"), 100, StyleField::look, logoRows_);
    size->slider()->setAccessibleName(tr("Logo size"));
    rows->addWidget(size);
    auto* opacity = LabeledSlider::forStyle(
        model, tr("Opacity"),
        [](const ProjectStyle& s) { return s.logo ? s.logo->opacity : defaultLogoOpacity; },
        [](ProjectStyle& s, double v) {
            if (s.logo) s.logo->opacity = v;
        },
        {0.2, 1.0}, QStringLiteral("%.0f%%"), 100, StyleField::look, logoRows_);
    opacity->slider()->setAccessibleName(tr("Logo opacity"));
    rows->addWidget(opacity);
    rows->addWidget(styleToggle(
        model, tr("On the intro and outro cards"),
        [](const ProjectStyle& s) { return s.logo ? s.logo->onCards : true; },
        [](ProjectStyle& s, bool on) {
            if (s.logo) s.logo->onCards = on;
        },
        StyleField::look, logoRows_));
    column->addWidget(logoRows_);

    addRow_ = new QWidget(this);
    auto* addLine = new QHBoxLayout(addRow_);
    addLine->setContentsMargins(0, 0, 0, 0);
    addBrandLogo_ = new QPushButton(tr("Add Brand Logo"), addRow_);
    connect(addBrandLogo_, &QPushButton::clicked, this, [this] {
        if (brand_.logo()) model_.importLogo(*brand_.logo());
    });
    addLine->addWidget(addBrandLogo_);
    addLogo_ = new QPushButton(addRow_);
    connect(addLogo_, &QPushButton::clicked, this, [this] { model_.chooseLogo(window()); });
    addLine->addWidget(addLogo_);
    addLine->addStretch(1);
    column->addWidget(addRow_);

    auto* fontLine = new QHBoxLayout();
    fontLine->addWidget(new QLabel(tr("Font"), this));
    font_ = new QComboBox(this);
    font_->setAccessibleName(tr("Font"));
    connect(font_, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = font_->itemData(index);
        const std::optional<QString> family =
            chosen.isValid() ? std::optional<QString>(chosen.toString()) : std::optional<QString>();
        model_.changeStyle([&family](ProjectStyle& s) { s.fontFamily = family; });
    });
    fontLine->addWidget(font_, 1);
    column->addLayout(fontLine);

    brandColor_ = new QPushButton(tr("Use the Brand Color"), this);
    brandColor_->setToolTip(tr("For the background, the word being said and the cursor's highlight"));
    connect(brandColor_, &QPushButton::clicked, this, [this] { model_.applyBrandColor(brand_.color()); });
    column->addWidget(brandColor_, 0, Qt::AlignLeading);
    column->addWidget(sectionNote(tr("The font is used for texts, captions and cards. Set a brand logo, "
                                     "colour and font once in Settings > "
                                     "Brand."),
                                  this));

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::look) refresh();
    });
    connect(&brand_, &BrandKit::logoChanged, this, &BrandSection::refresh);
    connect(&brand_, &BrandKit::colorChanged, this, &BrandSection::refresh);
    connect(&brand_, &BrandKit::fontFamilyChanged, this, &BrandSection::refresh);
    refresh();
}

void BrandSection::refresh() {
    const ProjectStyle& style = model_.style();
    logoRows_->setVisible(style.logo.has_value());
    addRow_->setVisible(!style.logo);
    if (style.logo) {
        thumbnail_->showFile(model_.packageURL(), style.logo->file);
        position_->setPlace(style.logo->horizontal, style.logo->vertical);
    }
    const bool brandLogo = brand_.logo().has_value();
    addBrandLogo_->setVisible(brandLogo);
    addLogo_->setText(brandLogo ? tr("Other Logo…") : tr("Add a Logo…"));
    brandColor_->setVisible(brand_.color().has_value());
    refreshFonts();
}

void BrandSection::refreshFonts() {
    const QStringList fonts =
        brandFontChoices(brandFontFamilies(), brand_.fontFamily(), model_.style().fontFamily);
    const QSignalBlocker quiet(font_);
    if (fonts != fonts_ || font_->count() == 0) {
        fonts_ = fonts;
        font_->clear();
        font_->addItem(tr("System"));
        font_->insertSeparator(1);
        for (const QString& family : fonts_)
            font_->addItem(family, family);
    }
    const auto& family = model_.style().fontFamily;
    font_->setCurrentIndex(family ? font_->findData(*family) : 0);
}

} // namespace nembor
