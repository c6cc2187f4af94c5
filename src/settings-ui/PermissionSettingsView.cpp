#include "settings-ui/PermissionSettingsView.h"

#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSymbolView.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nembor {

namespace {
QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}
} // namespace

QString PermissionSettingsView::stateText(PermissionRowState state) {
    switch (state) {
    case PermissionRowState::granted:
        return localized("Allowed", "Settings > Permissions: Nembor has this permission");
    case PermissionRowState::notAsked:
        return localized("Not asked yet",
                         "Settings > Permissions: the permission has not been looked at yet");
    case PermissionRowState::off:
        return localized("Off", "Settings > Permissions: the permission is turned off");
    case PermissionRowState::restricted:
        return localized(
            "Restricted",
            "Settings > Permissions: the permission is set by the organization and cannot be changed here");
    case PermissionRowState::restart:
        return localized(
            "Restart Nembor",
            "Settings > Permissions: relaunches Nembor, so a permission granted since it started applies");
    case PermissionRowState::noDevice:
        return localized("No camera found", "Settings > Permissions: this computer has no camera to allow");
    }
    return {};
}

PermissionSettingsView::PermissionSettingsView(SettingsPermissions& permissions,
                                               std::function<void()> relaunchApp, QWidget* parent)
    : RZPage(parent), permissions_(permissions), relaunchApp_(std::move(relaunchApp)) {
    auto* footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    screenProblem_ = RZText::secondary(QString(), 12.5);
    footerColumn->addWidget(screenProblem_);
    footerColumn->addWidget(
        RZText::secondary(localized("Nembor checks each of these when a feature first needs it.",
                                    "Settings > Permissions, under the list of permissions"),
                          12.5));
    auto* group = new RZGroup(std::nullopt, nullptr, footer);
    for (PrivacyPermission permission : allPrivacyPermissions) {
        // Drawn in the accent of the appearance shown at the time.
        auto* symbol = new RZSymbolView(permissionSymbol(permission), 15, RZColor::accent, QSize(24, 20));
        auto* texts = new QWidget;
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        column->addWidget(new RZText(permissionTitle(permission), RZColor::text, rzSystemFont(15)));
        column->addWidget(RZText::secondary(permissionPurpose(permission), 12.5));
        auto* slot = new QWidget;
        auto* slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slots_[permission] = slot;
        auto* line = new QWidget;
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(symbol);
        layout->addWidget(texts, 1);
        layout->addSpacing(12);
        layout->addWidget(slot, 0, Qt::AlignRight | Qt::AlignVCenter);
        group->addRow(new RZFreeRow(line));
    }
    addWidget(group);
    connect(&permissions_, &SettingsPermissions::changed, this, &PermissionSettingsView::refresh);
    refresh();
}

void PermissionSettingsView::refresh() {
    for (PrivacyPermission permission : allPrivacyPermissions) {
        QWidget* slot = slots_[permission];
        if (QWidget* old = states_[permission]) old->deleteLater();
        const PermissionRowState state = permissions_.rowState(permission);
        QWidget* view = nullptr;
        if (state == PermissionRowState::restart) {
            view = pageButton(stateText(state), relaunchApp_);
        } else {
            auto* text = new RZText(stateText(state), RZColor::secondaryText, rzSystemFont(13));
            if (state == PermissionRowState::granted) {
                auto* check = new RZSymbolView(QStringLiteral("checkmark.circle.fill"), 13, RZColor::positive,
                                               QSize(13, 13));
                view = lineOf({check, text}, 4);
            } else {
                view = text;
            }
        }
        view->setAccessibleName(permissionTitle(permission) + QStringLiteral(": ") + stateText(state));
        slot->layout()->addWidget(view);
        states_[permission] = view;
    }
    screenProblem_->setText(permissions_.screenProblem().value_or(QString()));
    screenProblem_->setVisible(permissions_.screenProblem().has_value());
}

} // namespace nembor
