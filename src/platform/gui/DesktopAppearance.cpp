#include "platform/gui/DesktopAppearance.h"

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

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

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
    QPalette p;
    if (scheme == Scheme::light) {
        p.setColor(QPalette::Window, rgb(239, 239, 239));
        p.setColor(QPalette::WindowText, rgb(0, 0, 0));
        p.setColor(QPalette::Base, rgb(255, 255, 255));
        p.setColor(QPalette::AlternateBase, rgb(247, 247, 247));
        p.setColor(QPalette::ToolTipBase, rgb(255, 255, 220));
        p.setColor(QPalette::ToolTipText, rgb(0, 0, 0));
        p.setColor(QPalette::PlaceholderText, rgb(128, 128, 128));
        p.setColor(QPalette::Text, rgb(0, 0, 0));
        p.setColor(QPalette::Button, rgb(239, 239, 239));
        p.setColor(QPalette::ButtonText, rgb(0, 0, 0));
        p.setColor(QPalette::BrightText, rgb(255, 255, 255));
        p.setColor(QPalette::Highlight, rgb(48, 140, 198));
        p.setColor(QPalette::HighlightedText, rgb(255, 255, 255));
        p.setColor(QPalette::Link, rgb(0, 100, 210));
        p.setColor(QPalette::Disabled, QPalette::WindowText, rgb(150, 150, 150));
        p.setColor(QPalette::Disabled, QPalette::Text, rgb(150, 150, 150));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, rgb(150, 150, 150));
    } else {
        p.setColor(QPalette::Window, rgb(40, 41, 45));
        p.setColor(QPalette::WindowText, rgb(236, 236, 236));
        p.setColor(QPalette::Base, rgb(30, 31, 36));
        p.setColor(QPalette::AlternateBase, rgb(46, 47, 52));
        p.setColor(QPalette::ToolTipBase, rgb(52, 53, 58));
        p.setColor(QPalette::ToolTipText, rgb(236, 236, 236));
        p.setColor(QPalette::PlaceholderText, rgb(140, 140, 145));
        p.setColor(QPalette::Text, rgb(236, 236, 236));
        p.setColor(QPalette::Button, rgb(52, 53, 58));
        p.setColor(QPalette::ButtonText, rgb(236, 236, 236));
        p.setColor(QPalette::BrightText, rgb(255, 255, 255));
        p.setColor(QPalette::Highlight, rgb(42, 130, 218));
        p.setColor(QPalette::HighlightedText, rgb(255, 255, 255));
        p.setColor(QPalette::Link, rgb(90, 160, 255));
        p.setColor(QPalette::Disabled, QPalette::WindowText, rgb(120, 120, 125));
        p.setColor(QPalette::Disabled, QPalette::Text, rgb(120, 120, 125));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, rgb(120, 120, 125));
    }
    return p;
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
