#include "guide-editor-ui/GuideSections.h"

#include "guide-editor-ui/GuideForm.h"
#include "guide-editor/GuideEditorModel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace nembor {

namespace {

QColor accentColour(const Guide& guide) {
    const RGBA accent = guide.branding.accent.value_or(GuideEditorModel::defaultAccent());
    return QColor::fromRgbF(float(accent.red), float(accent.green), float(accent.blue));
}

QIcon swatch(const QColor& colour) {
    QPixmap picture(28, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 3, 3);
    return QIcon(picture);
}

} // namespace

GuideSections::GuideSections(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideSections"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* guideSection = new GuideFormSection(tr("Guide"), this);
    title_ = new QLineEdit(guideSection);
    title_->setAccessibleName(tr("Title"));
    title_->setPlaceholderText(tr("Untitled Guide"));
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.changeGuide([&](Guide& guide) { guide.title = text; }); });
    introduction_ = new PlaceholderTextEditor(
        tr("Introduction: what this guide helps with, and who it is for"), guideSection);
    connect(introduction_, &PlaceholderTextEditor::edited, this, [this](const QString& text) {
        model_.changeGuide([&](Guide& guide) { guide.introduction = text; });
    });
    guideSection->content()->addWidget(title_);
    guideSection->content()->addWidget(introduction_);
    column->addWidget(guideSection);

    auto* look = new GuideFormSection(tr("Look"), this);
    auto* logoRow = new QHBoxLayout();
    logoRow->setSpacing(8);
    logoRow->addWidget(new QLabel(tr("Logo"), look));
    logoRow->addStretch(1);
    logo_ = new QLabel(look);
    logo_->setObjectName(QStringLiteral("logoPicture"));
    removeLogo_ = new QPushButton(tr("Remove"), look);
    removeLogo_->setAccessibleName(tr("Remove Logo"));
    connect(removeLogo_, &QPushButton::clicked, this, [this] {
        model_.startOwnUndoStep();
        model_.changeGuide([](Guide& guide) { guide.branding.logo.reset(); });
    });
    chooseLogo_ = new QPushButton(look);
    connect(chooseLogo_, &QPushButton::clicked, this, [this] { model_.chooseLogo(window()); });
    logoRow->addWidget(removeLogo_);
    logoRow->addWidget(chooseLogo_);
    look->content()->addLayout(logoRow);
    // The logo itself under its buttons: beside them the row would be wider than the column.
    look->content()->addWidget(logo_, 0, Qt::AlignLeft);

    auto* colourRow = new QHBoxLayout();
    colourRow->addWidget(new QLabel(tr("Color"), look));
    colourRow->addStretch(1);
    colour_ = new QPushButton(look);
    colour_->setAccessibleName(tr("Color"));
    connect(colour_, &QPushButton::clicked, this, &GuideSections::openColourPanel);
    useDefault_ = new QPushButton(tr("Use Default"), look);
    connect(useDefault_, &QPushButton::clicked, this, [this] {
        model_.startOwnUndoStep();
        model_.changeGuide([](Guide& guide) { guide.branding.accent.reset(); });
    });
    colourRow->addWidget(colour_);
    colourRow->addWidget(useDefault_);
    look->content()->addLayout(colourRow);
    look->setFootnote(tr("The logo appears at the top of exports; the color marks step numbers, arrows, "
                         "highlights and clicks."));
    column->addWidget(look);
    column->addStretch(1);

    connect(&model_, &GuideEditorModel::guideChanged, this, &GuideSections::refresh);
    refresh();
}

void GuideSections::refresh() {
    const Guide& guide = model_.guide();
    if (title_->text() != guide.title) title_->setText(guide.title);
    introduction_->showText(guide.introduction);
    const auto logo = model_.logoImage();
    if (logo && !logo->isNull()) {
        logo_->setPixmap(
            QPixmap::fromImage(logo->scaled(QSize(80, 28), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        logo_->show();
    } else {
        logo_->clear();
        logo_->hide();
    }
    removeLogo_->setVisible(logo.has_value());
    chooseLogo_->setText(logo ? tr("Change…") : tr("Choose…"));
    colour_->setIcon(swatch(accentColour(guide)));
    useDefault_->setVisible(guide.branding.accent.has_value());
}

void GuideSections::chooseAccent(const QColor& colour) {
    if (!colour.isValid()) return;
    const QColor rgb = colour.toRgb();
    model_.changeGuide([&](Guide& guide) {
        guide.branding.accent = RGBA{rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0};
    });
}

void GuideSections::openColourPanel() {
    auto* panel = new QColorDialog(accentColour(model_.guide()), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setObjectName(QStringLiteral("accentPanel"));
    panel->setWindowTitle(tr("Color"));
    panel->setOption(QColorDialog::ShowAlphaChannel, false);
    connect(panel, &QColorDialog::currentColorChanged, this, &GuideSections::chooseAccent);
    panel->open();
}

} // namespace nembor
