#include "settings-ui/InstallCountSettingsSection.h"

#include "services/InstallCount.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"
#include "window-kit/WebLinks.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::InstallCount", text, comment);
}

QWidget* makeFooter(const QString& siteName) {
    auto* footer = new QWidget;
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(RZText::secondary(localized("Once a day, Kavrel Nembor tells %1 that this installation "
                                                  "is in use, with the app version, the system "
                                                  "version and a number made from this computer with a "
                                                  "one-way code, so it says nothing about it. Nothing "
                                                  "about you or your recordings.")
                                            .arg(siteName),
                                        12.5));
    layout->addWidget(RZText::secondary(
        localized("Use it to write a review on %1. It stands for this installation only and "
                  "says nothing about you or your computer.")
            .arg(siteName),
        12.5));
    QWidget* off =
        RZText::secondary(localized("Reviews on the website need Count this installation turned on."), 12.5);
    off->setObjectName(QStringLiteral("offNote"));
    layout->addWidget(off);
    return footer;
}

} // namespace

InstallCountSettingsSection::InstallCountSettingsSection(InstallCount& count, QString siteName,
                                                         std::function<void(const QUrl&)> openLink,
                                                         QWidget* parent)
    : RZGroup(std::nullopt, nullptr, makeFooter(siteName), parent), count_(count),
      switch_(new RZToggleRow(localized("Count this installation"), std::nullopt)), identifier_(new QLabel),
      offNote_(footer()->findChild<QWidget*>(QStringLiteral("offNote"))), copyReset_(new QTimer(this)) {
    addRow(switch_);
    connect(switch_, &RZToggleRow::toggled, this, [this](bool on) { count_.setCountInstallation(on); });

    QFont mono = rzSystemFont(13);
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    identifier_->setFont(mono);
    identifier_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    identifier_->setAccessibleName(localized("Installation ID"));
    copy_ = pageButton(localized("Copy"), [this] {
        QGuiApplication::clipboard()->setText(identifier_->text());
        copy_->setText(localized("Copied"));
        copyReset_->start();
    });
    copy_->setAccessibleName(localized("Copy"));
    copyReset_->setSingleShot(true);
    copyReset_->setInterval(copiedMilliseconds);
    connect(copyReset_, &QTimer::timeout, this, [this] { copy_->setText(localized("Copy")); });
    addRow(new RZRow(localized("Installation ID"), std::nullopt, lineOf({identifier_, copy_})));

    auto* review = pageButton(localized("Write a Review on %1").arg(siteName), [this, openLink] {
        if (openLink) openLink(reviewPageURL(identifier_->text(), interfaceLanguage()));
    });
    auto* ideas = pageButton(localized("Suggest a Feature…",
                                       "The menu item and settings button that open the vendor's ideas page"),
                             [this, openLink] {
                                 if (openLink) openLink(ideasPageFor(count_));
                             });
    addRow(new RZFreeRow(lineOf({review, ideas, nullptr})));

    connect(&count_, &InstallCount::countInstallationChanged, this, &InstallCountSettingsSection::refresh);
    refresh();
}

void InstallCountSettingsSection::refresh() {
    switch_->setOn(count_.countInstallation());
    identifier_->setText(count_.installationID());
    offNote_->setVisible(!count_.countInstallation());
}

QUrl ideasPageFor(const InstallCount& count) {
    return ideasPageURL(count.installationID(), interfaceLanguage());
}

void openIdeasPage(const InstallCount& count) {
    openWebLink(ideasPageFor(count));
}

} // namespace nembor
