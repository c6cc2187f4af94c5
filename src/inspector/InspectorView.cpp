#include "inspector/InspectorView.h"

#include "editor/EditorModel.h"
#include "inspector/OutputFooter.h"
#include "inspector/Sections.h"
#include "settings-kit/PlainText.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

namespace {

// Points scrolled per line of a wheel notch.
constexpr int wheelLineStep = 20;
// Above and below the export footer.
constexpr int footerMargin = 12;

QHash<QString, InspectorView::SectionFactory>& sectionFactories() {
    static QHash<QString, InspectorView::SectionFactory> factories;
    return factories;
}

InspectorView::BlurSheetFactory& blurSheetFactory() {
    static InspectorView::BlurSheetFactory factory;
    return factory;
}

// The header of a section the inspector builds itself; empty for a section that is a view of
// its own.
QString sectionHeader(const QString& name) {
    static const char* const headers[] = {QT_TRANSLATE_NOOP("InspectorView", "Hide Areas"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Background"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Cursor"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Camera"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Keyboard"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Voice"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Computer Audio"),
                                          QT_TRANSLATE_NOOP("InspectorView", "Click and Typing Sounds")};
    for (const char* header : headers)
        if (name == QLatin1String(header)) return QCoreApplication::translate("InspectorView", header);
    return {};
}

} // namespace

InspectorConditions InspectorConditions::of(const EditorModel& model) {
    InspectorConditions conditions;
    conditions.hasSelectedZoom = model.selectedZoom().has_value();
    conditions.hasCameraVideo = model.hasCameraVideo();
    const auto& sources = model.audioSources();
    conditions.hasMicrophone = std::ranges::find(sources, AudioSource::microphone) != sources.end();
    conditions.hasSystemAudio = std::ranges::find(sources, AudioSource::system) != sources.end();
    return conditions;
}

std::vector<QString> pageSections(InspectorPage page, const InspectorConditions& c) {
    std::vector<QString> sections;
    const auto add = [&sections](bool shown, const char* name) {
        if (shown) sections.push_back(QString::fromLatin1(name));
    };
    switch (page) {
    case InspectorPage::edit:
        add(true, "ZoomSection");
        add(c.hasSelectedZoom, "SelectedZoomSection");
        add(true, "CutsSection");
        add(c.hasCameraVideo, "CameraMomentSection");
        add(true, "CardSection");
        add(true, "ChapterSection");
        add(true, "Hide Areas");
        break;
    case InspectorPage::look:
        add(true, "LookSection");
        add(true, "BrandSection");
        add(true, "Background");
        add(true, "Cursor");
        add(c.hasCameraVideo, "Camera");
        break;
    case InspectorPage::text:
        add(true, "TextSection");
        add(true, "CalloutSection");
        add(true, "CaptionSection");
        add(true, "Keyboard");
        break;
    case InspectorPage::sound:
        add(c.hasMicrophone, "Voice");
        add(c.hasSystemAudio, "Computer Audio");
        add(true, "MusicSection");
        add(true, "Click and Typing Sounds");
        break;
    }
    return sections;
}

void InspectorView::registerSection(const QString& name, SectionFactory factory) {
    sectionFactories().insert(name, std::move(factory));
}

void InspectorView::setBlurSheetFactory(BlurSheetFactory factory) {
    blurSheetFactory() = std::move(factory);
}

InspectorView::InspectorView(EditorModel& model, InspectorPageStore& pages, QWidget* parent)
    : QWidget(parent), model_(model), pages_(pages) {
    static const bool registered = (registerInspectorSections(), true);
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("inspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* pickerRow = new QWidget(this);
    pickerRow->setObjectName(QStringLiteral("inspectorPage"));
    pickerRow->setAccessibleName(tr("Page"));
    auto* segments = new QHBoxLayout(pickerRow);
    segments->setContentsMargins(16, 12, 16, 4);
    segments->setSpacing(0);
    picker_ = new QButtonGroup(this);
    for (InspectorPage page : allInspectorPages) {
        auto* segment = new QToolButton(pickerRow);
        segment->setText(title(page));
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        picker_->addButton(segment, int(page));
        segments->addWidget(segment);
        segments_.push_back(segment);
    }
    column->addWidget(pickerRow);
    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) { pages_.setPage(InspectorPage(id)); });

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAccessibleName(tr("Page content", "The sections of the inspector's current page"));
    column->addWidget(scroll_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    auto* footerHolder = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footerHolder);
    footerLayout->setContentsMargins(16, footerMargin, 16, footerMargin);
    footer_ = new OutputFooter(model, footerHolder);
    footerLayout->addWidget(footer_);
    column->addWidget(footerHolder);
    qApp->installEventFilter(this);

    connect(&pages_, &InspectorPageStore::pageChanged, this, &InspectorView::showPage);
    connect(&model, &EditorModel::selectedZoomIDChanged, this, [this] {
        if (model_.selectedZoomID()) turnTo(InspectorSelection::zoom);
        rebuildPage();
    });
    connect(&model, &EditorModel::focusedMomentIDChanged, this, [this] {
        if (model_.focusedMomentID()) turnTo(InspectorSelection::cameraMoment);
    });
    connect(&model, &EditorModel::selectedTextIDChanged, this, [this] {
        if (model_.selectedTextID()) turnTo(InspectorSelection::text);
    });
    connect(&model, &EditorModel::calloutEditRequested, this,
            [this] { turnTo(InspectorSelection::callout); });
    connect(&model, &EditorModel::audioSourcesChanged, this, &InspectorView::rebuildPage);
    connect(&model, &EditorModel::blurEditRequested, this, &InspectorView::openStoredBlur);
    connect(&model, &EditorModel::exportErrorChanged, this, &InspectorView::showExportError);
    shown_ = pages_.page();
    rebuildPage();
    showExportError();
}

void InspectorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    footer_->setRoom(height() / 3 - 2 * footerMargin);
}

namespace {

// The control a wheel over `widget` would change: a pop-up, slider or number field it is part of.
QWidget* wheelTaker(QWidget* widget, const QWidget* stop) {
    for (QWidget* at = widget; at && at != stop; at = at->parentWidget())
        if (qobject_cast<QComboBox*>(at) || qobject_cast<QAbstractSlider*>(at) ||
            qobject_cast<QAbstractSpinBox*>(at))
            return at;
    return nullptr;
}

} // namespace

bool InspectorView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isAncestorOf(widget)) return false;
    // The scrolling area the widget is in: the page's, or the footer's choices.
    QScrollArea* area = nullptr;
    for (QWidget* at = widget->parentWidget(); at && at != this && !area; at = at->parentWidget())
        area = qobject_cast<QScrollArea*>(at);
    if (!area) return false;
    QWidget* taker = wheelTaker(widget, area);
    if (type == QEvent::Polish) {
        // Passing under the pointer gives no focus, so the wheel goes on scrolling the page.
        if (taker == widget && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (taker && taker->hasFocus()) return false;
    if (qobject_cast<QScrollBar*>(widget)) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int lines = QApplication::wheelScrollLines();
    const int delta = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y()
                                                    : wheel->angleDelta().y() * lines * wheelLineStep / 120;
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() - delta);
    return true;
}

void InspectorView::turnTo(InspectorSelection selection) {
    const InspectorPage page = pageShowing(selection);
    if (page != shown_) pages_.setPage(page);
}

void InspectorView::showPage(InspectorPage page) {
    if (page == shown_) return;
    shown_ = page;
    rebuildPage();
}

void InspectorView::rebuildPage() {
    const InspectorConditions conditions = InspectorConditions::of(model_);
    picker_->button(int(shown_))->setChecked(true);
    const bool same = scroll_->widget() && conditions.hasSelectedZoom == conditions_.hasSelectedZoom &&
                      conditions.hasCameraVideo == conditions_.hasCameraVideo &&
                      conditions.hasMicrophone == conditions_.hasMicrophone &&
                      conditions.hasSystemAudio == conditions_.hasSystemAudio &&
                      scroll_->widget()->property("page").toInt() == int(shown_);
    if (same) return;
    conditions_ = conditions;
    auto* content = new QWidget();
    content->setProperty("page", int(shown_));
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(pageMargins);
    sections->setSpacing(14);
    for (const QString& name : pageSections(shown_, conditions)) {
        if (const auto factory = sectionFactories().value(name)) {
            if (QWidget* section = factory(model_, content)) sections->addWidget(section);
            continue;
        }
        const QString header = sectionHeader(name);
        if (header.isEmpty()) continue;
        auto* label = new QLabel(header, content);
        QFont bold = label->font();
        bold.setWeight(QFont::DemiBold);
        label->setFont(bold);
        sections->addWidget(label);
    }
    sections->addStretch(1);
    // The page may be rebuilt by one of its own controls (deleting the selected zoom): it goes
    // once that control's event has ended, or with the inspector if that comes first.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->setParent(this);
        old->deleteLater();
    }
    scroll_->setWidget(content);
}

void InspectorView::openStoredBlur(const QUuid& id) {
    const auto& blurs = model_.style().blurs;
    const auto found = std::ranges::find_if(blurs, [&](const BlurRegion& area) { return area.id == id; });
    if (found == blurs.end()) return;
    editBlur(*found, false);
}

void InspectorView::editBlur(const BlurRegion& region, bool isNew) {
    closeBlurSheet();
    editingBlur_ = EditingBlur{region, isNew};
    if (const auto& factory = blurSheetFactory()) {
        blurSheet_ = factory(
            model_, region, isNew, [this] { closeBlurSheet(); }, this);
        if (auto* sheet = qobject_cast<QDialog*>(blurSheet_.data())) {
            sheet->setWindowModality(Qt::WindowModal);
            sheet->open();
        }
    }
}

void InspectorView::closeBlurSheet() {
    editingBlur_.reset();
    if (blurSheet_) blurSheet_->deleteLater();
    blurSheet_.clear();
}

void InspectorView::showExportError() {
    const auto& error = model_.exportError();
    if (!error || alert_) return;
    alert_ = new QMessageBox(QMessageBox::Warning, tr("Export"), *error, QMessageBox::NoButton, this);
    showAsPlainText(alert_);
    alert_->addButton(tr("OK"), QMessageBox::RejectRole);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this] { model_.dismissExportError(); });
    alert_->open();
}

} // namespace nembor
