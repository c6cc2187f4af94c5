#pragma once

// The root window's properties of the X display that $DISPLAY names, read and removed through
// xprop.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace nembor::test {

// The window ids of a property of the root window, in the property's order.
inline std::vector<std::uint32_t> rootWindowIds(const char* property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
    xprop.waitForFinished(3000);
    std::vector<std::uint32_t> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& match : hex.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())))
        ids.push_back(std::uint32_t(match.captured().toULongLong(nullptr, 16)));
    return ids;
}

// The names of every property the root window has.
inline QStringList rootPropertyNames() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype")});
    xprop.waitForFinished(3000);
    QStringList names;
    // A property's first line starts with its name; further lines of its value are indented.
    static const QRegularExpression name(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)[:= ]"),
                                         QRegularExpression::MultilineOption);
    for (const auto& match : name.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())))
        names.append(match.captured(1));
    return names;
}

inline void removeRootProperty(const QString& property) {
    QProcess::execute(QStringLiteral("xprop"),
                      {QStringLiteral("-root"), QStringLiteral("-remove"), property});
}

} // namespace nembor::test
