#include "settings/SyncSettingsGroup.h"
#include "settings-kit/PlainText.h"

#include "settings/SettingsSyncFile.h"
#include "settings/SyncSettingsSwitch.h"

#include "settings-kit/RZBox.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace nembor {

namespace {

QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("SyncSettings", text, comment);
}

// "2 minutes ago", "yesterday", "now": the time from then to now in words.
QString relativeTime(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    const auto count = [](qint64 n, const char* one, const char* many) {
        return n == 1 ? tr(one) : tr(many).arg(n);
    };
    if (seconds < 1) return tr("now");
    if (seconds < 60) return count(seconds, "1 second ago", "%1 seconds ago");
    if (seconds < 3600) return count(seconds / 60, "1 minute ago", "%1 minutes ago");
    if (seconds < 86400) return count(seconds / 3600, "1 hour ago", "%1 hours ago");
    const qint64 days = seconds / 86400;
    if (days == 1) return tr("yesterday");
    if (days < 7) return tr("%1 days ago").arg(days);
    if (days < 14) return tr("last week");
    if (days < 30) return tr("%1 weeks ago").arg(days / 7);
    if (days < 60) return tr("last month");
    if (days < 365) return tr("%1 months ago").arg(days / 30);
    if (days < 730) return tr("last year");
    return tr("%1 years ago").arg(days / 365);
}

} // namespace

SyncSettingsGroup::SyncSettingsGroup(SyncSettingsSwitch& control, QWidget* parent)
    : QWidget(parent), control_(control), clock_(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    group_ = new RZGroup(
        //: Settings › General, group title
        tr("Sync Settings"), nullptr, RZGroup::footerText(footerText(control_.syncServices())));
    layout->addWidget(group_);

    //: The Sync Settings switch
    toggle_ = new RZToggleRow(tr("Keep settings in a folder"), std::nullopt, control_.isOn());
    group_->addRow(toggle_);
    connect(toggle_, &RZToggleRow::toggled, this, [this](bool on) {
        control_.setOn(on);
        update();
    });

    auto* folderLine = new QWidget;
    auto* folderLayout = new QHBoxLayout(folderLine);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderText_ = new RZText(QString(), RZColor::secondaryText, rzSystemFont(13));
    folderText_->setElideMode(Qt::ElideMiddle);
    folderText_->setMaximumWidth(240);
    folderText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    //: Choose the folder
    choose_ = new RZButton(tr("Choose…"));
    folderLayout->addWidget(folderText_, 1, Qt::AlignVCenter);
    folderLayout->addWidget(choose_, 0, Qt::AlignVCenter);
    //: The chosen folder
    folderRow_ = new RZRow(tr("Folder"), std::nullopt, folderLine);
    group_->addRow(folderRow_);
    connect(choose_, &QPushButton::clicked, this, [this] {
        control_.chooseFolder([this](const QString& folder) { control_.sync().turnOn(folder); });
    });

    auto* statusLine = new QWidget;
    auto* statusLayout = new QHBoxLayout(statusLine);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    status_ = new RZText(QString(), RZColor::secondaryText, rzSystemFont(13));
    status_->setWordWrap(false);
    //: Read and write the settings now
    syncNow_ = new RZButton(tr("Sync Now"));
    syncNow_->setFont(rzSystemFont(13));
    statusLayout->addWidget(status_, 0, Qt::AlignVCenter);
    statusLayout->addStretch(1);
    statusLayout->addWidget(syncNow_, 0, Qt::AlignVCenter);
    // The line spans the row, so "Sync Now" sits at its trailing edge.
    statusLine->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusRow_ = new RZFreeRow(statusLine);
    group_->addRow(statusRow_);
    connect(syncNow_, &QPushButton::clicked, this, [this] { control_.sync().syncNow(); });

    connect(&control_, &SyncSettingsSwitch::isOnChanged, this, &SyncSettingsGroup::update);
    connect(&control_.sync(), &SettingsSync::statusChanged, this, &SyncSettingsGroup::update);
    connect(&control_.sync(), &SettingsSync::folderChanged, this, &SyncSettingsGroup::update);
    clock_->setInterval(30 * 1000);
    connect(clock_, &QTimer::timeout, this, &SyncSettingsGroup::update);
    clock_->start();
    update();
}

QString SyncSettingsGroup::statusText(const SettingsSync::Status& status, const QDateTime& now,
                                      const QString& file) {
    switch (status.kind) {
    case SettingsSync::Status::Kind::synced:
        //: Status, e.g. Last synced 2 minutes ago
        return tr("Last synced %1").arg(relativeTime(status.date, now));
    case SettingsSync::Status::Kind::off:
        return {};
    case SettingsSync::Status::Kind::waitingForFolder:
        //: Status when the folder is missing or offline
        return tr("Waiting for the folder");
    case SettingsSync::Status::Kind::unreadable:
        //: Status when the file is invalid; %1 is the file inside the chosen folder, such as
        //: "Kavrel Settings/nembor.json"
        return tr("Couldn't read the settings in “%1”").arg(file);
    }
    return {};
}

QString SyncSettingsGroup::footerText(const QStringList& services) {
    if (services.isEmpty())
        //: Explanation of Sync Settings when this computer has no known file-sync service
        return tr("Use a folder that your other computers also sync to use the same settings on them. The "
                  "newest change wins.");
    //: Explanation of Sync Settings; %1 names the file-sync services found, e.g. "Dropbox or Nextcloud"
    return tr("Use a folder in %1 to use the same settings on your other computers. The newest change wins.")
        .arg(syncServiceList(services));
}

QString SyncSettingsGroup::abbreviatedPath(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

void SyncSettingsGroup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    control_.refresh();
    control_.sync().pull();
    update();
}

void SyncSettingsGroup::update() {
    const bool on = control_.isOn();
    if (toggle_->isOn() != on) {
        const QSignalBlocker quiet(toggle_);
        toggle_->setOn(on);
    }
    folderRow_->setVisible(on);
    statusRow_->setVisible(on);
    const auto& folder = control_.sync().folder();
    const QString path = folder ? abbreviatedPath(*folder) : QString();
    folderText_->setText(path);
    folderText_->setToolTip(plainToolTip(path));
    const auto& status = control_.sync().status();
    const QString file =
        folder ? QDir(*folder).relativeFilePath(SettingsSyncFile::url(*folder, control_.sync().appID()))
               : QString();
    status_->setText(statusText(status, QDateTime::currentDateTimeUtc(), file));
    // The theme's red for text, which reads on the group's box in both appearances.
    status_->setColor(status.kind == SettingsSync::Status::Kind::unreadable ? RZColor::destructive
                                                                            : RZColor::secondaryText);
}

} // namespace nembor
