#include "inspector/CutsSection.h"

#include "editor/EditorModel.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nembor {

CutsSection::CutsSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("cutsSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Cuts and Speed"), this));

    auto* transitionLine = new QHBoxLayout();
    transitionLine->addWidget(new QLabel(tr("At cuts"), this));
    transition_ = new QComboBox(this);
    transition_->setAccessibleName(tr("At cuts"));
    for (CutTransition value : allCases<CutTransition>()) {
        transition_->addItem(title(value), int(value));
        if (value == CutTransition::slide) transition_->insertSeparator(transition_->count());
    }
    connect(transition_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = CutTransition(transition_->itemData(index).toInt());
        model_.changeStyle([chosen](ProjectStyle& s) { s.transition = chosen; });
    });
    transitionLine->addWidget(transition_, 1);
    column->addLayout(transitionLine);

    auto* speedLine = new QHBoxLayout();
    speedUp_ = new QPushButton(tr("Speed Up Waiting"), this);
    speedUp_->setToolTip(tr("Play the parts where nothing happens for a few seconds faster"));
    connect(speedUp_, &QPushButton::clicked, this, [this] { model_.speedUpWaiting(); });
    speedLine->addWidget(speedUp_);
    speedLine->addStretch(1);
    busy_ = new QProgressBar(this);
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(48, 10);
    busy_->setAccessibleName(tr("Analysing the sound"));
    speedLine->addWidget(busy_);
    column->addLayout(speedLine);
    tighten_ = new QPushButton(tr("Tighten Pauses"), this);
    tighten_->setToolTip(tr("Cut the long pauses between what is said"));
    connect(tighten_, &QPushButton::clicked, this, [this] { model_.tightenPauses(); });
    column->addWidget(tighten_, 0, Qt::AlignLeading);
    auto* cleanup = new QPushButton(tr("Remove Pauses and Filler Words…"), this);
    connect(cleanup, &QPushButton::clicked, this, [this] { model_.openCleanup(); });
    column->addWidget(cleanup, 0, Qt::AlignLeading);
    normalSpeed_ = new QPushButton(tr("Everything at Normal Speed"), this);
    connect(normalSpeed_, &QPushButton::clicked, this, [this] { model_.resetSpeeds(); });
    column->addWidget(normalSpeed_, 0, Qt::AlignLeading);
    showSpeed_ = styleToggle(
        model, tr("Show the speed in the video"), [](const ProjectStyle& s) { return s.showSpeed; },
        [](ProjectStyle& s, bool on) { s.showSpeed = on; }, StyleField::look | StyleField::edits, this);
    column->addWidget(showSpeed_);
    column->addWidget(
        sectionNote(tr("Speed Up Waiting plays the parts where nothing happens for a few seconds faster, "
                       "such as a download. "
                       "Tighten Pauses cuts long silences between what is said. To speed up a part yourself, "
                       "split it and "
                       "choose a speed on the timeline; above 2x, the sound and the camera step aside."),
                    this));

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & (StyleField::look | StyleField::edits)) refresh();
    });
    connect(&model_, &EditorModel::isListeningChanged, this, &CutsSection::refresh);
    refresh();
}

void CutsSection::refresh() {
    const ProjectStyle& style = model_.style();
    {
        const QSignalBlocker quiet(transition_);
        transition_->setCurrentIndex(transition_->findData(int(style.transition)));
    }
    const bool listening = model_.isListening();
    speedUp_->setEnabled(!listening);
    tighten_->setEnabled(!listening);
    busy_->setVisible(listening);
    const bool hasSpeeds = !style.edits.speeds.empty();
    normalSpeed_->setVisible(hasSpeeds);
    showSpeed_->setVisible(hasSpeeds);
}

} // namespace nembor
