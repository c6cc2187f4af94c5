#include "home/HomeWindow.h"

#include "home/FolderBar.h"
#include "home/ProjectGrid.h"
#include "model/StorageLocations.h"
#include "platform/core/Logging.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/FileManager.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "recording/AddStepHotKey.h"
#include "recording/CameraRecorder.h"
#include "recording/RecordingController.h"
#include "settings-kit/PlainText.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/AppValues.h"
#include "window-kit/ThemeFollower.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace nembor {

namespace {

QString settingKey() {
    return QStringLiteral("screenRecordingRequested");
}

QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font(base);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void setSecondary(QLabel* label) {
    followThemeColor(label, QPalette::WindowText, ThemeRole::secondaryText);
}

std::vector<DisplayChoice> systemDisplays() {
    auto sources = loadCaptureSources();
    if (!sources) {
        qCInfo(logHome) << "no displays:" << sources.error().message;
        return {};
    }
    return std::move(sources->first);
}

HomeWindow::Services withDefaults(HomeWindow::Services services) {
    if (!services.recording) services.recording = &RecordingController::shared();
    if (!services.library) services.library = &ProjectLibrary::shared();
    if (!services.storage) services.storage = &StorageLocations::shared();
    if (!services.defaults) services.defaults = &SettingsStore::shared();
    if (!services.screenAccess) services.screenAccess = currentScreenAccess;
    if (!services.loadDisplays) services.loadDisplays = systemDisplays;
    if (!services.windowSources) services.windowSources = WindowPickerSources::system();
    if (!services.showInFolder) services.showInFolder = [](const QString& path) { showInFileManager(path); };
    if (!services.openFolder) services.openFolder = [](const QString& folder) { openFolder(folder); };
    return services;
}

} // namespace

HomeWindow::HomeWindow(Services services, QWidget* parent)
    : QMainWindow(parent), services_(withDefaults(std::move(services))), recording_(*services_.recording),
      library_(*services_.library), storage_(*services_.storage), defaults_(*services_.defaults) {
    setWindowTitle(appShortName());
    setMinimumSize(780, 460);
    resize(960, 640);
    ActionRegistry::shared().installMenuBar(this);
    access_ = services_.screenAccess();

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    folderBar_ =
        new FolderBar(storage_, library_, {services_.openFolder, services_.showStorageSettings}, content);
    column->addWidget(folderBar_);
    ProjectGrid::Actions actions;
    actions.open = [this](const LibraryItem& item) { openItem(item); };
    actions.showInFolder = [this](const LibraryItem& item) { services_.showInFolder(item.url); };
    actions.moveToTrash = [this](const LibraryItem& item) { library_.moveToTrash(item.url); };
    grid_ = new ProjectGrid(std::move(actions), content);
    column->addWidget(grid_, 1);
    setCentralWidget(content);

    grid_->setItems(library_.items());
    connect(&library_, &ProjectLibrary::itemsChanged, this, [this] { grid_->setItems(library_.items()); });
    connect(&recording_, &SessionControls::stateChanged, this, &HomeWindow::refreshControls);
    connect(&recording_, &RecordingController::switchesChanged, this, &HomeWindow::refreshControls);
    connect(&recording_, &RecordingController::errorMessageChanged, this, &HomeWindow::refreshAlert);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) refreshOnActivation();
    });
    refreshControls();
    refreshSourceButtons();
    refreshPermissionText();
    refreshIcons();
    refreshAlert();
}

HomeWindow::~HomeWindow() = default;

QWidget* HomeWindow::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(32, 24, 32, 24);
    row->setSpacing(18);

    icon_ = new QLabel(header);
    icon_->setFixedSize(72, 72);
    row->addWidget(icon_, 0, Qt::AlignTop);

    auto* titles = new QWidget(header);
    auto* titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(6);
    auto* name = new QLabel(appShortName(), titles);
    name->setFont(pixelFont(font(), 24, QFont::DemiBold));
    help_ = new QLabel(titles);
    help_->setObjectName(QStringLiteral("modeHelp"));
    help_->setWordWrap(true);
    help_->setMaximumWidth(420);
    permission_ = new QLabel(titles);
    permission_->setObjectName(QStringLiteral("permissionText"));
    permission_->setWordWrap(true);
    permission_->setMaximumWidth(420);
    permission_->setFont(pixelFont(font(), 12));
    setSecondary(help_);
    setSecondary(permission_);
    titleColumn->addWidget(name);
    titleColumn->addWidget(help_);
    titleColumn->addWidget(permission_);
    titleColumn->addStretch(1);
    row->addWidget(titles, 1, Qt::AlignTop);

    controls_ = makeControls();
    row->addWidget(controls_, 0, Qt::AlignTop | Qt::AlignRight);
    return header;
}

QWidget* HomeWindow::makeControls() {
    auto* controls = new QWidget(this);
    controls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* picker = new QWidget(controls);
    //: Accessible name of the capture mode picker
    picker->setAccessibleName(tr("Mode"));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    modes_ = new QButtonGroup(picker);
    modes_->setExclusive(true);
    for (std::size_t i = 0; i < allCaptureModes.size(); ++i) {
        auto* segment = new QPushButton(title(allCaptureModes[i]), picker);
        segment->setCheckable(true);
        modes_->addButton(segment, int(i));
        pickerRow->addWidget(segment);
    }
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { recording_.setMode(allCaptureModes[std::size_t(id)]); });
    column->addWidget(picker, 0, Qt::AlignRight);

    auto* sources = new QWidget(controls);
    auto* sourceRow = new QHBoxLayout(sources);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->setSpacing(10);
    displayButton_ = new QPushButton(sources);
    displayButton_->setObjectName(QStringLiteral("displayButton"));
    displayButton_->setMinimumWidth(140);
    windowButton_ = new QPushButton(sources);
    windowButton_->setObjectName(QStringLiteral("windowButton"));
    windowButton_->setMinimumWidth(140);
    for (QPushButton* button : {displayButton_, windowButton_}) {
        button->setMinimumHeight(32);
        button->setIconSize(QSize(16, 16));
        sourceRow->addWidget(button);
    }
    connect(displayButton_, &QPushButton::clicked, this, [this] {
        if (displays_.size() < 2) startFirstDisplay();
    });
    connect(windowButton_, &QPushButton::clicked, this, &HomeWindow::chooseWindow);
    column->addWidget(sources, 0, Qt::AlignRight);

    deviceRow_ = new QWidget(controls);
    auto* devices = new QHBoxLayout(deviceRow_);
    devices->setContentsMargins(0, 0, 0, 0);
    devices->setSpacing(14);
    camera_ = new QCheckBox(tr("Camera"), deviceRow_);
    systemAudio_ = new QCheckBox(tr("Computer audio"), deviceRow_);
    microphone_ = new QCheckBox(tr("Microphone"), deviceRow_);
    //: Home window, beside the Camera box: the computer has no camera, so none will be recorded
    noCamera_ = new QLabel(tr("No camera found"), deviceRow_);
    noCamera_->setObjectName(QStringLiteral("noCamera"));
    noCamera_->setFont(pixelFont(font(), 12));
    setSecondary(noCamera_);
    devices->addWidget(camera_);
    devices->addWidget(noCamera_);
    for (QCheckBox* box : {systemAudio_, microphone_})
        devices->addWidget(box);
    const auto guideMode = [this] { return recording_.mode() == CaptureMode::videoAndGuide; };
    connect(camera_, &QCheckBox::toggled, this, [this, guideMode](bool on) {
        guideMode() ? recording_.setGuideCamera(on) : recording_.setCamera(on);
    });
    connect(systemAudio_, &QCheckBox::toggled, this, [this, guideMode](bool on) {
        guideMode() ? recording_.setGuideSystemAudio(on) : recording_.setSystemAudio(on);
    });
    connect(microphone_, &QCheckBox::toggled, this, [this, guideMode](bool on) {
        guideMode() ? recording_.setGuideMicrophone(on) : recording_.setMicrophone(on);
    });
    column->addWidget(deviceRow_, 0, Qt::AlignRight);

    stepRow_ = new QWidget(controls);
    auto* steps = new QHBoxLayout(stepRow_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(10);
    stepsOnClick_ = new QCheckBox(tr("Add a step on every click"), stepRow_);
    //: Home window: the shortcut that adds a guide step follows
    auto* shortcut = new QLabel(tr("Add Step: ") + AddStepHotKey::shortcutText(), stepRow_);
    shortcut->setFont(pixelFont(font(), 12));
    setSecondary(shortcut);
    shortcut->setToolTip(
        tr("While capturing, this shortcut or the Add Step button adds a step with the screen as it is."));
    steps->addWidget(stepsOnClick_);
    steps->addWidget(shortcut);
    connect(stepsOnClick_, &QCheckBox::toggled, this,
            [this](bool on) { recording_.setGuideStepsOnClick(on); });
    column->addWidget(stepRow_, 0, Qt::AlignRight);
    return controls;
}

void HomeWindow::refreshControls() {
    const CaptureMode mode = recording_.mode();
    for (std::size_t i = 0; i < allCaptureModes.size(); ++i)
        if (allCaptureModes[i] == mode) modes_->button(int(i))->setChecked(true);
    help_->setText(help(mode, recording_.guideStepsOnClick()));
    displayButton_->setText(displayButtonTitle(mode));
    windowButton_->setText(windowButtonTitle(mode));
    deviceRow_->setVisible(mode != CaptureMode::guide);
    stepRow_->setVisible(mode != CaptureMode::video);
    const bool guide = mode == CaptureMode::videoAndGuide;
    const std::pair<QCheckBox*, bool> states[] = {
        {camera_, guide ? recording_.guideCamera() : recording_.camera()},
        {systemAudio_, guide ? recording_.guideSystemAudio() : recording_.systemAudio()},
        {microphone_, guide ? recording_.guideMicrophone() : recording_.microphone()},
        {stepsOnClick_, recording_.guideStepsOnClick()}};
    for (const auto& [box, on] : states) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    // The box stays, for a camera plugged in later; the note says why none would be recorded now.
    noCamera_->setVisible(CameraRecorder::availableCameras().empty());
    controls_->setEnabled(recording_.phase().kind == RecordingPhase::Kind::idle);
}

void HomeWindow::refreshSourceButtons() {
    if (displays_.size() < 2) {
        if (QMenu* menu = displayButton_->menu()) {
            displayButton_->setMenu(nullptr);
            menu->deleteLater();
        }
        return;
    }
    auto* menu = new QMenu(displayButton_);
    for (const DisplayChoice& display : displays_)
        menu->addAction(plainMenuText(display.name), this,
                        [this, display] { startDisplayRecording(display); });
    if (QMenu* old = displayButton_->menu()) old->deleteLater();
    displayButton_->setMenu(menu);
}

void HomeWindow::refreshPermissionText() {
    const auto text = homePermissionText(access_, defaults_.boolValue(settingKey(), false));
    permission_->setVisible(text.has_value());
    permission_->setText(text.value_or(QString()));
}

void HomeWindow::refreshIcons() {
    const bool dark = themeIsDark(palette());
    QIcon app = QApplication::windowIcon();
    if (app.isNull()) app = smallAppIcon(dark);
    icon_->setPixmap(app.pixmap(QSize(72, 72)));
    const QColor accent = appAccentColor(dark);
    const QColor pressed = accent.darker(115);
    const QString style =
        QStringLiteral("QPushButton { background: %1; color: %5; border-radius: 6px; padding: 6px 14px; "
                       "font-weight: 600; } QPushButton:pressed { background: %2; color: %6; } "
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(accent.name(), pressed.name(), themeColor(ThemeRole::switchOff, dark).name(),
                 themeColor(ThemeRole::hover, dark).name(), themeTextOn(accent).name(),
                 themeTextOn(pressed).name());
    displayButton_->setStyleSheet(style);
    windowButton_->setStyleSheet(style);
    displayButton_->setIcon(symbolPixmap(QStringLiteral("display"), 16, themeTextOn(accent)));
    windowButton_->setIcon(symbolPixmap(QStringLiteral("macwindow"), 16, themeTextOn(accent)));
}

void HomeWindow::refreshAlert() {
    const std::optional<QString>& message = recording_.errorMessage();
    if (!message) {
        if (alert_) alert_->close();
        return;
    }
    if (alert_) {
        alert_->setText(*message);
        return;
    }
    alert_ = new QMessageBox(this);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setIcon(QMessageBox::Warning);
    //: Title of the alert that shows a failure of the recorder
    alert_->setWindowTitle(tr("Recording"));
    alert_->setTextFormat(Qt::PlainText);
    alert_->setText(*message);
    const QStringList buttons = recordingAlertButtons(access_.granted);
    for (qsizetype i = 0; i + 1 < buttons.size(); ++i) {
        QPushButton* relaunch = alert_->addButton(buttons[i], QMessageBox::ActionRole);
        connect(relaunch, &QPushButton::clicked, this, [this] {
            if (services_.relaunch) services_.relaunch();
        });
    }
    QPushButton* ok = alert_->addButton(buttons.back(), QMessageBox::RejectRole);
    alert_->setDefaultButton(ok);
    alert_->setEscapeButton(ok);
    connect(alert_, &QMessageBox::finished, this, [this] {
        QMessageBox* shown = std::exchange(alert_, nullptr);
        if (shown) shown->deleteLater();
        recording_.clearErrorMessage();
    });
    alert_->open();
}

void HomeWindow::loadDisplays() {
    access_ = services_.screenAccess();
    if (!access_.granted) return;
    displays_ = services_.loadDisplays();
    refreshSourceButtons();
}

void HomeWindow::refreshOnActivation() {
    access_ = services_.screenAccess();
    refreshPermissionText();
    library_.reload();
}

void HomeWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    QTimer::singleShot(0, this, [this] { loadDisplays(); });
}

void HomeWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && icon_) refreshIcons();
}

void HomeWindow::startDisplayRecording(const DisplayChoice& display) {
    recording_.start(RecordingSource(display.display), display.name);
}

void HomeWindow::startFirstDisplay() {
    access_ = services_.screenAccess();
    if (!access_.granted) {
        recording_.requestScreenAccess();
        refreshPermissionText();
        return;
    }
    loadDisplays();
    if (!displays_.empty()) startDisplayRecording(displays_.front());
}

void HomeWindow::chooseWindow() {
    access_ = services_.screenAccess();
    if (!access_.granted) {
        recording_.requestScreenAccess();
        refreshPermissionText();
        return;
    }
    if (pickerSheet_) return;
    pickerSheet_ = new QDialog(this);
    pickerSheet_->setWindowModality(Qt::WindowModal);
    pickerSheet_->setWindowTitle(windowButtonTitle(recording_.mode()));
    auto* layout = new QVBoxLayout(pickerSheet_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto close = [this] {
        if (QDialog* sheet = std::exchange(pickerSheet_, nullptr)) {
            sheet->hide();
            sheet->deleteLater();
        }
    };
    auto* picker = new WindowPicker(
        [this, close](const WindowChoice& choice) {
            const WindowChoice chosen = choice;
            close();
            startWindowRecording(chosen);
        },
        close, *services_.windowSources, pickerSheet_,
        recording_.mode() == CaptureMode::guide ? WindowPicker::Purpose::guide
                                                : WindowPicker::Purpose::record);
    layout->addWidget(picker);
    pickerSheet_->resize(720, 480);
    connect(pickerSheet_, &QDialog::rejected, this, close);
    pickerSheet_->open();
}

void HomeWindow::startWindowRecording(const WindowChoice& window) {
    recording_.start(RecordingSource(window.window), window.label());
}

void HomeWindow::openItem(const LibraryItem& item) {
    if (services_.openPackage) {
        services_.openPackage(item.url);
        return;
    }
    QMessageBox* box =
        new QMessageBox(QMessageBox::Information, alertTitle(),
                        tr("Projects and guides open in their own window, which this version of "
                           "Nembor does not have yet."),
                        QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace nembor
