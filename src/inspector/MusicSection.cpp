#include "inspector/MusicSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "settings-kit/PlainText.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace nembor {

namespace {

// What the music's controls read while there is none.
constexpr double defaultVolume = 0.25;

} // namespace

MusicSection::MusicSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("musicSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Music"), this));
    auto* choose = new QPushButton(tr("Choose Music…"), this);
    connect(choose, &QPushButton::clicked, this, [this] { model_.chooseMusic(window()); });
    choose_ = choose;
    column->addWidget(choose_, 0, Qt::AlignLeading);

    rows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto* line = new QHBoxLayout();
    auto* note = new SymbolButton(QStringLiteral("music.note"), QString(), rows_);
    note->setSymbolRole(ThemeRole::secondaryText);
    note->setFocusPolicy(Qt::NoFocus);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(note);
    title_ = new QLabel(rows_);
    title_->setObjectName(QStringLiteral("musicTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setAccessibleName(tr("Music"));
    // The title is cut to the label's width whenever that changes (the rows show after the
    // section has its width).
    title_->installEventFilter(this);
    line->addWidget(title_, 1);
    auto* replace = new QPushButton(tr("Replace…"), rows_);
    replace->setFlat(true);
    replace->setAccessibleName(tr("Replace the music"));
    connect(replace, &QPushButton::clicked, this, [this] { model_.chooseMusic(window()); });
    line->addWidget(replace);
    auto* remove = new SymbolButton(QStringLiteral("trash"), tr("Remove the music"), rows_);
    connect(remove, &QToolButton::clicked, this, [this] { model_.removeMusic(); });
    line->addWidget(remove);
    rows->addLayout(line);
    auto* volume = LabeledSlider::forStyle(
        model, tr("Volume"), [](const ProjectStyle& s) { return s.music ? s.music->volume : defaultVolume; },
        [](ProjectStyle& s, double v) {
            if (s.music) s.music->volume = v;
        },
        {0, 1}, QStringLiteral("%.0f%%"), 100, StyleField::look, rows_);
    volume->slider()->setAccessibleName(tr("Music volume"));
    rows->addWidget(volume);
    rows->addWidget(styleToggle(
        model, tr("Lower while someone speaks"),
        [](const ProjectStyle& s) { return s.music ? s.music->ducks : true; },
        [](ProjectStyle& s, bool on) {
            if (s.music) s.music->ducks = on;
        },
        StyleField::look, rows_));
    column->addWidget(rows_);
    column->addWidget(
        sectionNote(tr("Plays under the whole video, fading in and out, from the start again if it is "
                       "shorter. Use music you have the rights to."),
                    this));

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::look) refresh();
    });
    refresh();
}

bool MusicSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == title_ && event->type() == QEvent::Resize) refresh();
    return QWidget::eventFilter(watched, event);
}

void MusicSection::refresh() {
    const auto& music = model_.style().music;
    choose_->setVisible(!music);
    rows_->setVisible(music.has_value());
    if (!music) return;
    const QString full = music->title;
    const int room = std::max(40, title_->width());
    title_->setText(title_->fontMetrics().elidedText(full, Qt::ElideMiddle, room));
    title_->setToolTip(plainToolTip(full));
    title_->setAccessibleDescription(full);
}

} // namespace nembor
