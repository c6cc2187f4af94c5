#include "platform/gui/DesktopAppearance.h"

#include "platform/gui/Theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QObject>
#include <QVariant>

namespace nembor {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Follows the portal's change signal while the mode is followDesktop.
class SchemeWatcher : public QObject {
    Q_OBJECT
public:
    bool following = false;

    static SchemeWatcher& instance() {
        static SchemeWatcher* watcher = [] {
            auto* w = new SchemeWatcher(QCoreApplication::instance());
            QDBusConnection::sessionBus().connect(portalService, portalPath, portalSettings,
                                                  QStringLiteral("SettingChanged"), w,
                                                  SLOT(settingChanged(QString, QString, QDBusVariant)));
            return w;
        }();
        return *watcher;
    }

private:
    using QObject::QObject;

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        if (!following || group != appearanceNamespace || key != colorSchemeKey) return;
        QGuiApplication::setPalette(
            DesktopAppearance::palette(DesktopAppearance::schemeFromPortalValue(value.variant().toUInt())));
    }
};

} // namespace

DesktopAppearance::Scheme DesktopAppearance::schemeFromPortalValue(unsigned value) {
    return value == 1 ? Scheme::dark : Scheme::light;
}

namespace {

// One setting read from the portal; absent when the portal cannot be reached or lacks the key.
std::optional<QVariant> readPortalSetting(const QString& group, const QString& key, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // Read answers a variant that holds the value's variant.
    QVariant value = reply.arguments().constFirst();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

std::optional<DesktopAppearance::Scheme> DesktopAppearance::desktopScheme() {
    const auto value = readPortalSetting(appearanceNamespace, colorSchemeKey, 1000);
    if (!value) return std::nullopt;
    bool ok = false;
    const unsigned number = value->toUInt(&ok);
    if (!ok) return std::nullopt;
    return schemeFromPortalValue(number);
}

bool DesktopAppearance::prefersReducedMotion() {
    // Asked as an animation starts: a portal that does not answer at once counts as no preference.
    constexpr int timeoutMs = 250;
    if (const auto reduced =
            readPortalSetting(appearanceNamespace, QStringLiteral("reduced-motion"), timeoutMs)) {
        bool ok = false;
        const unsigned number = reduced->toUInt(&ok);
        if (ok) return number == 1;
    }
    if (const auto enabled = readPortalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                               QStringLiteral("enable-animations"), timeoutMs))
        if (enabled->typeId() == QMetaType::Bool) return !enabled->toBool();
    return false;
}

QPalette DesktopAppearance::palette(Scheme scheme) {
    return themePalette(scheme == Scheme::dark);
}

void DesktopAppearance::apply(Mode mode) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    Scheme scheme = Scheme::light;
    switch (mode) {
    case Mode::light:
        scheme = Scheme::light;
        break;
    case Mode::dark:
        scheme = Scheme::dark;
        break;
    case Mode::followDesktop:
        scheme = desktopScheme().value_or(Scheme::light);
        break;
    }
    SchemeWatcher::instance().following = mode == Mode::followDesktop;
    QGuiApplication::setPalette(palette(scheme));
}

} // namespace nembor

#include "DesktopAppearance.moc"
