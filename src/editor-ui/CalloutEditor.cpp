#include "editor-ui/CalloutEditor.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "editor-ui/CalloutCanvas.h"
#include "editor-ui/SheetFooter.h"
#include "editor-ui/StripLayout.h"
#include "model/EnumCases.h"
#include "platform/gui/Theme.h"
#include "settings-kit/RZText.h"
#include "window-kit/SymbolIcon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nembor {

CalloutSwatch::CalloutSwatch(const RGBA& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CalloutSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setBrush(QColor::fromRgbF(float(color_.red), float(color_.green), float(color_.blue)));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1));
    painter.drawEllipse(centre, 10, 10);
    if (isChecked()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(themeColor(ThemeRole::appAccent, palette()), 2.5));
        painter.drawEllipse(centre, 14, 14);
    }
}

namespace {

QString noteOrNumberPlaceholder(Callout::Kind kind) {
    return kind == Callout::Kind::number ? CalloutEditor::tr("Number") : CalloutEditor::tr("Note");
}

} // namespace

CalloutEditor::CalloutEditor(EditorModel& model, const Callout& callout, bool isNew, QWidget* parent)
    : QDialog(parent), model_(model), callout_(callout), isNew_(isNew) {
    setObjectName(QStringLiteral("calloutEditor"));
    auto* column = sheetColumn(this, isNew ? tr("Add a Callout") : tr("Edit Callout"), 780);

    // The kind picker: one segment per kind.
    auto* kindRow = new QHBoxLayout();
    kindRow->setSpacing(0);
    kinds_ = new QButtonGroup(this);
    kinds_->setExclusive(true);
    for (Callout::Kind kind : allCases<Callout::Kind>()) {
        auto* segment = new QToolButton(this);
        segment->setText(label(kind));
        segment->setAccessibleName(label(kind));
        segment->setIcon(symbolIcon(calloutSymbolName(kind), palette()));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        kinds_->addButton(segment, int(kind));
        kindRow->addWidget(segment);
    }
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) { changeKind(Callout::Kind(id)); });
    column->addLayout(kindRow);

    hint_ = RZText::secondary({}, 12, this);
    column->addWidget(hint_);

    canvas_ = new CalloutCanvas(this);
    canvas_->setCallout(callout_);
    connect(canvas_, &CalloutCanvas::calloutChanged, this, &CalloutEditor::setCallout);
    column->addWidget(canvas_, 1);

    // Colour, text, entrance.
    auto* properties = new QHBoxLayout();
    properties->setSpacing(14);
    swatches_ = new QWidget(this);
    auto* swatchRow = new QHBoxLayout(swatches_);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(6);
    const QStringList colourNames = {tr("Red"), tr("Yellow"), tr("Blue"), tr("Green"), tr("White")};
    for (std::size_t i = 0; i < Callout::palette().size(); ++i) {
        auto* swatch = new CalloutSwatch(Callout::palette()[i], swatches_);
        swatch->setCheckable(true);
        swatch->setAccessibleName(colourNames.value(int(i)));
        swatch->setToolTip(colourNames.value(int(i)));
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            Callout next = callout_;
            next.color = swatch->color();
            setCallout(next);
        });
        swatchButtons_.push_back(swatch);
        swatchRow->addWidget(swatch);
    }
    properties->addWidget(swatches_);
    text_ = new QLineEdit(this);
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& text) {
        Callout next = callout_;
        next.text = text;
        setCallout(next);
    });
    properties->addWidget(text_);
    properties->addStretch(1);
    entranceBox_ = new QWidget(this);
    auto* entranceRow = new QHBoxLayout(entranceBox_);
    entranceRow->setContentsMargins(0, 0, 0, 0);
    entranceRow->addWidget(new QLabel(tr("Entrance"), entranceBox_));
    entrance_ = new QComboBox(entranceBox_);
    entrance_->setAccessibleName(tr("Entrance"));
    entrance_->addItem(nembor::title(Entrance::none), int(Entrance::none));
    entrance_->insertSeparator(1);
    for (Entrance entrance : allCases<Entrance>())
        if (entrance != Entrance::none) entrance_->addItem(nembor::title(entrance), int(entrance));
    connect(entrance_, &QComboBox::activated, this, [this](int index) {
        Callout next = callout_;
        next.entrance = Entrance(entrance_->itemData(index).toInt());
        setCallout(next);
    });
    entranceRow->addWidget(entrance_);
    properties->addWidget(entranceBox_);
    column->addLayout(properties);

    // Times.
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(10);
    times_ = new QLabel(this);
    auto* startHere = new QPushButton(tr("Start at Playhead"), this);
    auto* endHere = new QPushButton(tr("End at Playhead"), this);
    for (QPushButton* button : {startHere, endHere})
        button->setAutoDefault(false);
    connect(startHere, &QPushButton::clicked, this, [this] {
        Callout next = callout_;
        next.start = model_.currentTime();
        setCallout(next);
    });
    connect(endHere, &QPushButton::clicked, this, [this] {
        Callout next = callout_;
        next.end = model_.currentTime();
        setCallout(next);
    });
    timeRow->addWidget(times_);
    timeRow->addWidget(startHere);
    timeRow->addWidget(endHere);
    timeRow->addStretch(1);
    column->addLayout(timeRow);

    SheetFooter::Actions actions;
    if (!isNew_) actions.remove = [this] { remove(); };
    actions.cancel = [this] { reject(); };
    actions.done = [this] { save(); };
    column->addLayout(SheetFooter::make(this, std::move(actions)).row);

    refresh();

    // The still picture of the playhead; it may never come.
    QPointer<CalloutEditor> self(this);
    model_.frameImage(model_.currentTime(), 1600, [self](std::optional<QImage> image) {
        if (self && image) self->canvas_->setFrame(*image);
    });
}

void CalloutEditor::changeKind(Callout::Kind kind) {
    setCallout(changeCalloutKind(callout_, kind, model_.nextCalloutNumber(), model_.file().project.duration));
}

void CalloutEditor::setCallout(const Callout& callout) {
    if (callout == callout_) return;
    callout_ = callout;
    refresh();
}

void CalloutEditor::refresh() {
    const Callout::Kind kind = callout_.kind;
    if (QAbstractButton* segment = kinds_->button(int(kind))) segment->setChecked(true);
    hint_->setText(calloutHint(kind));
    canvas_->setCallout(callout_);
    swatches_->setVisible(kind != Callout::Kind::spotlight);
    for (CalloutSwatch* swatch : swatchButtons_) {
        swatch->setChecked(swatch->color() == callout_.color);
        swatch->update();
    }
    text_->setVisible(isBadge(kind));
    if (isBadge(kind)) {
        text_->setPlaceholderText(noteOrNumberPlaceholder(kind));
        text_->setAccessibleName(noteOrNumberPlaceholder(kind));
        text_->setMaximumWidth(kind == Callout::Kind::number ? 60 : 260);
        if (text_->text() != callout_.text) text_->setText(callout_.text);
    }
    entranceBox_->setVisible(kind != Callout::Kind::spotlight);
    // No entrance is stored as none at all: both show as None.
    entrance_->setCurrentIndex(entrance_->findData(int(callout_.entrance.value_or(Entrance::none))));
    times_->setText(tr("From %1 to %2").arg(editorTimeText(callout_.start), editorTimeText(callout_.end)));
}

void CalloutEditor::save() {
    model_.saveCallout(callout_);
    accept();
}

void CalloutEditor::remove() {
    model_.deleteCallout(callout_.id);
    accept();
}

} // namespace nembor
