#include "inspector/InspectorPage.h"

#include "platform/core/SettingsStore.h"

#include <QCoreApplication>

namespace nembor {

QString rawValue(InspectorPage page) {
    switch (page) {
    case InspectorPage::edit:
        return QStringLiteral("edit");
    case InspectorPage::look:
        return QStringLiteral("look");
    case InspectorPage::text:
        return QStringLiteral("text");
    case InspectorPage::sound:
        return QStringLiteral("sound");
    }
    return {};
}

std::optional<InspectorPage> inspectorPageFromRaw(const QString& raw) {
    for (InspectorPage page : allInspectorPages)
        if (rawValue(page) == raw) return page;
    return std::nullopt;
}

QString title(InspectorPage page) {
    switch (page) {
    case InspectorPage::edit:
        return QCoreApplication::translate("InspectorPage", "Edit",
                                           "Inspector page: zooms, cuts, cards, chapters");
    case InspectorPage::look:
        return QCoreApplication::translate("InspectorPage", "Look",
                                           "Inspector page: background, cursor, camera");
    case InspectorPage::text:
        return QCoreApplication::translate("InspectorPage", "Text",
                                           "Inspector page: texts, captions, shortcuts");
    case InspectorPage::sound:
        return QCoreApplication::translate("InspectorPage", "Sound", "Inspector page: volumes and sounds");
    }
    return {};
}

InspectorPage pageShowing(InspectorSelection selection) {
    switch (selection) {
    case InspectorSelection::zoom:
    case InspectorSelection::cameraMoment:
        return InspectorPage::edit;
    case InspectorSelection::text:
    case InspectorSelection::callout:
        return InspectorPage::text;
    }
    return InspectorPage::edit;
}

InspectorPageStore& InspectorPageStore::shared() {
    static InspectorPageStore* store = new InspectorPageStore(SettingsStore::shared());
    return *store;
}

InspectorPageStore::InspectorPageStore(SettingsStore& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    connect(&defaults, &SettingsStore::changed, this, [this](const QString& changed) {
        if (changed == QLatin1String(key)) Q_EMIT pageChanged(page());
    });
}

InspectorPage InspectorPageStore::page() const {
    return inspectorPageFromRaw(defaults_.textValue(QLatin1String(key)).value_or(QString()))
        .value_or(InspectorPage::edit);
}

void InspectorPageStore::setPage(InspectorPage page) {
    defaults_.setText(QLatin1String(key), rawValue(page));
}

} // namespace nembor
