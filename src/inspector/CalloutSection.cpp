#include "inspector/CalloutSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"
#include "platform/icons/SystemSymbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace nembor {

QString calloutRowTitle(const Callout& callout) {
    if (isBadge(callout.kind) && !callout.text.isEmpty()) return callout.text;
    return label(callout.kind);
}

CalloutSection::CalloutSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("calloutSection"));
    auto* column = sectionColumn(this, 6);
    column->addWidget(sectionHeader(tr("Callouts"), this));
    hint_ =
        sectionHint(tr("Mark something on the screen: a box, a circle, an arrow, a spotlight, a number or a "
                       "note. It stays on it while the video zooms."),
                    this);
    column->addWidget(hint_);
    rows_ = new SectionRows(4, this);
    column->addWidget(rows_);

    auto* add = menuButton(tr("Add Callout"), this);
    for (Callout::Kind kind : allCases<Callout::Kind>()) {
        QAction* action =
            add->menu()->addAction(label(kind), this, [this, kind] { model_.addCallout(kind); });
        action->setIcon(
            QIcon(symbolPixmap(calloutSymbolName(kind), 16, palette().color(QPalette::WindowText))));
    }
    column->addWidget(add, 0, Qt::AlignLeading);

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::callouts) rebuildRows();
    });
    rebuildRows();
}

void CalloutSection::rebuildRows() {
    rows_->clear();
    const auto& callouts = model_.style().callouts;
    hint_->setVisible(callouts.empty());
    for (const Callout& callout : callouts) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("callout"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new SymbolButton(calloutSymbolName(callout.kind), label(callout.kind), row);
        symbol->setFocusPolicy(Qt::NoFocus);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        symbol->setFixedWidth(18 + 6);
        if (callout.kind == Callout::Kind::spotlight) {
            symbol->setSymbolRole(ThemeRole::secondaryText);
        } else {
            QColor color = callout.color.toQColor();
            color.setAlphaF(1.0f);
            symbol->setSymbolColor(color);
        }
        line->addWidget(symbol);
        const QString title = calloutRowTitle(callout);
        auto* name = new QLabel(title, row);
        name->setTextFormat(Qt::PlainText);
        line->addWidget(name);
        line->addStretch(1);
        auto* time = new QPushButton(editorTimeText(callout.start), row);
        time->setFlat(true);
        time->setForegroundRole(QPalette::PlaceholderText);
        time->setFont(equalDigitsFont(time->font()));
        time->setToolTip(tr("Go to this callout"));
        time->setAccessibleName(tr("Go to %1 at %2", "Go to a callout; %1 its title, %2 its time")
                                    .arg(title, editorTimeText(callout.start)));
        const double start = callout.start;
        connect(time, &QPushButton::clicked, this, [this, start] { model_.seek(start + 0.4); });
        line->addWidget(time);
        const QUuid id = callout.id;
        auto* edit = new SymbolButton(QStringLiteral("pencil"), tr("Edit"), row);
        edit->setAccessibleName(tr("Edit %1", "Edit a callout; %1 its title").arg(title));
        connect(edit, &QToolButton::clicked, this, [this, id] { model_.editCallout(id); });
        line->addWidget(edit);
        auto* remove = new SymbolButton(QStringLiteral("trash"), tr("Remove"), row);
        remove->setAccessibleName(tr("Remove %1", "Remove a callout; %1 its title").arg(title));
        connect(remove, &QToolButton::clicked, this, [this, id] { model_.deleteCallout(id); });
        line->addWidget(remove);
        rows_->add(row);
    }
}

} // namespace nembor
