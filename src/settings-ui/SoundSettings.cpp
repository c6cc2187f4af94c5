#include "settings-ui/SoundSettings.h"

#include "composition/SoundLibrary.h"
#include "model/ClickSound.h"
#include "model/EnumCases.h"
#include "model/TypingSound.h"
#include "settings-kit/PlainText.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

template <class E> std::vector<SoundMenu::Option> optionsOf() {
    std::vector<SoundMenu::Option> options;
    for (E value : allCases<E>())
        options.push_back({rawValue(value), title(value)});
    return options;
}

QString setFolder(SoundBank::Group group, const QString& id) {
    if (group == SoundBank::Group::click)
        return folderName(clickSoundNamed(id).value_or(ClickSound::classic));
    return folderName(typingSoundNamed(id).value_or(TypingSound::mechanical));
}

QPushButton* playButton(bool withTitle, std::function<void()> action) {
    RZButton* button = pageButton(withTitle ? localized("Play") : QString(), std::move(action));
    button->setSymbol(QStringLiteral("play.fill"));
    button->setAccessibleName(localized("Play"));
    button->setToolTip(localized("Play"));
    return button;
}

} // namespace

SoundMenu::SoundMenu(std::vector<Option> options, std::function<void(const QString&)> choose,
                     std::function<void(const QString&)> hover, QWidget* parent)
    : QComboBox(parent), options_(std::move(options)) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const Option& option : options_)
        addItem(option.title, option.id);
    connect(this, &QComboBox::activated, this, [this, choose = std::move(choose)](int index) {
        if (index >= 0 && std::size_t(index) < options_.size()) choose(options_[std::size_t(index)].id);
    });
    connect(this, &QComboBox::highlighted, this, [this, hover = std::move(hover)](int index) {
        if (index >= 0 && std::size_t(index) < options_.size() && view()->isVisible())
            hover(options_[std::size_t(index)].id);
    });
}

void SoundMenu::select(const QString& id) {
    selectValue(this, id);
}

SoundSettings::SoundSettings(SoundLibrary& library, QWidget* parent) : RZPage(parent), library_(library) {
    click_ = makeGroup(SoundBank::Group::click);
    typing_ = makeGroup(SoundBank::Group::typing);
    for (RZGroup* group : {click_.sets, typing_.sets, click_.own, typing_.own})
        addWidget(group);
    connect(&library_, &SoundLibrary::soundLibraryDidChange, this, &SoundSettings::refresh);
    connect(&library_, &SoundLibrary::namesChanged, this, &SoundSettings::refresh);
    connect(&library_, &SoundLibrary::clickChanged, this, &SoundSettings::refresh);
    connect(&library_, &SoundLibrary::typingChanged, this, &SoundSettings::refresh);
    connect(&library_, &SoundLibrary::errorChanged, this, &SoundSettings::showError);
    refresh();
}

SoundSettings::~SoundSettings() {
    library_.stopEngine();
}

SoundSettings::GroupControls SoundSettings::makeGroup(SoundBank::Group group) {
    const bool click = group == SoundBank::Group::click;
    GroupControls controls;
    auto choose = [this, group](const QString& id) {
        if (group == SoundBank::Group::click)
            library_.setClick(clickSoundNamed(id).value_or(ClickSound::classic));
        else
            library_.setTyping(typingSoundNamed(id).value_or(TypingSound::mechanical));
    };
    auto hover = [this, group](const QString& id) { hoverPreview(group, id); };
    controls.menu = click ? new SoundMenu(optionsOf<ClickSound>(), choose, hover)
                          : new SoundMenu(optionsOf<TypingSound>(), choose, hover);
    controls.menu->setAccessibleName(click ? localized("Click sound") : localized("Typing sound"));
    rzProbe(controls.menu, QStringLiteral("soundMenu"));
    controls.menuRow = new RZRow(localized("Sound"), std::nullopt, controls.menu);
    controls.description = RZText::secondary(QString(), 13);
    auto* sets = new RZGroup(
        click ? localized("Click") : localized("Typing"), nullptr,
        click ? nullptr
              : RZGroup::footerText(localized("Recordings of real mice and keyboards. In the menus, rest "
                                              "the pointer on a sound to hear it. A file of your own, "
                                              "below, replaces them.")));
    sets->addRow(controls.menuRow);
    sets->addRow(new RZFreeRow(lineOf(
        {controls.description, nullptr, playButton(true, [this, group] { library_.preview(group); })})));
    controls.sets = sets;

    controls.ownName = new QLabel;
    controls.ownName->setTextFormat(Qt::PlainText);
    controls.ownPlay = playButton(false, [this, group] { library_.preview(group); });
    controls.choose =
        pageButton(localized("Choose…"), [this, group] { library_.chooseCustomSound(group, window()); });
    controls.remove = pageButton(localized("Remove"), [this, group] { removeOwnSound(group); });
    auto* own = new RZGroup(
        click ? localized("Your Own Click") : localized("Your Own Typing"), nullptr,
        click ? nullptr
              : RZGroup::footerText(localized(
                    "Choose a sound you have the rights to use, such as a sound pack you bought or "
                    "your own recording. WAV, AIFF, MP3 and M4A work. Nembor uses its first quarter "
                    "second and makes small variations, so typing never sounds repetitive.")));
    own->addRow(new RZRow(localized("Sound"), std::nullopt,
                          lineOf({controls.ownName, controls.ownPlay, controls.choose, controls.remove})));
    controls.own = own;
    return controls;
}

void SoundSettings::refresh() {
    for (SoundBank::Group group : {SoundBank::Group::click, SoundBank::Group::typing}) {
        const GroupControls& controls = group == SoundBank::Group::click ? click_ : typing_;
        const auto own = library_.names().find(group);
        const bool hasOwn = own != library_.names().end();
        controls.menu->select(group == SoundBank::Group::click ? rawValue(library_.click())
                                                               : rawValue(library_.typing()));
        controls.menuRow->setEnabled(!hasOwn);
        controls.description->setText(hasOwn ? localized("Your own sound is used.")
                                      : group == SoundBank::Group::click ? detail(library_.click())
                                                                         : detail(library_.typing()));
        const QString name = hasOwn ? own->second : localized("None");
        controls.ownName->setText(controls.ownName->fontMetrics().elidedText(name, Qt::ElideMiddle, 220));
        controls.ownName->setToolTip(hasOwn ? plainToolTip(name) : QString());
        controls.ownPlay->setVisible(hasOwn);
        controls.remove->setVisible(hasOwn);
    }
}

void SoundSettings::hoverPreview(SoundBank::Group group, const QString& id) {
    library_.startEngine();
    if (!library_.isEngineRunning()) return;
    library_.play(SoundLibrary::hoverPattern(group), setFolder(group, id));
}

void SoundSettings::removeOwnSound(SoundBank::Group group) {
    SoundBank::removeCustomSound(group);
    library_.reloadNames();
    Q_EMIT library_.soundLibraryDidChange();
}

void SoundSettings::showError() {
    if (!library_.error() || alert_) return;
    alert_ = new QMessageBox(QMessageBox::Warning, localized("Sound"), *library_.error(),
                             QMessageBox::NoButton, this);
    alert_->setText(localized("Sound"));
    alert_->setInformativeText(*library_.error());
    showAsPlainText(alert_);
    alert_->addButton(localized("OK"), QMessageBox::RejectRole);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QDialog::finished, this, [this] {
        alert_ = nullptr;
        library_.setError(std::nullopt);
    });
    alert_->open();
}

void SoundSettings::showEvent(QShowEvent* event) {
    RZPage::showEvent(event);
    library_.startEngine();
}

void SoundSettings::hideEvent(QHideEvent* event) {
    RZPage::hideEvent(event);
    library_.stopEngine();
}

} // namespace nembor
