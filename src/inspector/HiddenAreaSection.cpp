#include "inspector/HiddenAreaSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "hidden-areas/FollowChoice.h"
#include "inspector/InspectorView.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nembor {

QString hiddenAreaTimeText(double start, double end, double duration) {
    if (start <= 0.01 && end >= duration - 0.01)
        return QCoreApplication::translate("HiddenAreaSection", "Whole recording",
                                           "A hidden area that covers the whole recording");
    return editorTimeText(start) + QStringLiteral(" - ") + editorTimeText(end);
}

std::optional<double> firstLostTime(const BlurRegion& area) {
    if (!area.follow) return std::nullopt;
    const auto lost = area.follow->lostRanges();
    if (lost.empty()) return std::nullopt;
    return lost.front().first;
}

QString lostTargetText(double time) {
    return QCoreApplication::translate("HiddenAreaSection",
                                       "The area lost its target at %1. Add a keyframe there to correct it.",
                                       "%1 is the time, such as 0:12.3")
        .arg(editorTimeText(time));
}

BlurRegion newHiddenArea(double duration) {
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.x = 0.35;
    area.y = 0.42;
    area.width = 0.3;
    area.height = 0.12;
    area.start = 0;
    area.end = duration;
    area.kind = BlurRegion::Kind::blur;
    return area;
}

HiddenAreaSection::HiddenAreaSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("hideAreasSection"));
    auto* column = sectionColumn(this, 6);
    column->addWidget(sectionHeader(tr("Hide Areas"), this));
    rows_ = new SectionRows(6, this);
    column->addWidget(rows_);
    auto* add = new QPushButton(tr("Hide an Area…"), this);
    add->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(add, &QPushButton::clicked, this,
            [this] { openSheet(newHiddenArea(model_.file().project.duration), true); });
    column->addWidget(add, 0, Qt::AlignLeading);
    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::blurs) rebuildRows();
    });
    rebuildRows();
}

void HiddenAreaSection::rebuildRows() {
    rows_->clear();
    for (const BlurRegion& area : model_.style().blurs)
        rows_->add(makeRow(area));
}

QWidget* HiddenAreaSection::makeRow(const BlurRegion& area) {
    auto* row = new QWidget(rows_);
    row->setObjectName(QStringLiteral("hiddenArea"));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);

    auto* kind =
        new SymbolButton(area.kind == BlurRegion::Kind::blur ? QStringLiteral("drop.fill")
                                                             : QStringLiteral("square.grid.3x3.fill"),
                         BlurRegion::title(area.kind), row);
    kind->setFocusPolicy(Qt::NoFocus);
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    kind->setSymbolRole(ThemeRole::secondaryText);
    line->addWidget(kind);
    const QString timeText = hiddenAreaTimeText(area.start, area.end, model_.file().project.duration);
    auto* time = new QLabel(timeText, row);
    line->addWidget(time);
    if (area.follow) {
        const QString follows = title(followChoice(area));
        auto* scope = new SymbolButton(QStringLiteral("scope"), follows, row);
        scope->setFocusPolicy(Qt::NoFocus);
        scope->setSymbolRole(ThemeRole::secondaryText);
        line->addWidget(scope);
    }
    line->addStretch(1);
    const QString name = BlurRegion::title(area.kind) + QStringLiteral(", ") + timeText;
    auto* edit = new SymbolButton(QStringLiteral("pencil"), tr("Edit"), row);
    edit->setAccessibleName(tr("Edit %1", "Edit a hidden area; %1 names it").arg(name));
    connect(edit, &QToolButton::clicked, this, [this, area] { openSheet(area, false); });
    line->addWidget(edit);
    auto* remove = new SymbolButton(QStringLiteral("trash"), tr("Remove"), row);
    remove->setAccessibleName(tr("Remove %1", "Remove a hidden area; %1 names it").arg(name));
    const QUuid id = area.id;
    connect(remove, &QToolButton::clicked, this, [this, id] { model_.removeBlur(id); });
    line->addWidget(remove);
    stack->addLayout(line);

    if (const auto lost = firstLostTime(area)) {
        auto* note = new NoteButton(lostTargetText(*lost), ThemeRole::attention, row);
        note->setObjectName(QStringLiteral("lostTarget"));
        const double at = *lost;
        connect(note, &NoteButton::clicked, this, [this, at] { model_.seek(at); });
        stack->addWidget(note);
    }
    return row;
}

void HiddenAreaSection::openSheet(const BlurRegion& area, bool isNew) {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* inspector = qobject_cast<InspectorView*>(up)) {
            inspector->editBlur(area, isNew);
            return;
        }
}

} // namespace nembor
