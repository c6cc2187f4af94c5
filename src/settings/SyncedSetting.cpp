#include "settings/SyncedSetting.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nembor {

bool sameJsonValue(const QJsonValue& a, const QJsonValue& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case QJsonValue::Double:
        return a.toDouble() == b.toDouble();
    case QJsonValue::Array: {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameJsonValue(x.at(i), y.at(i))) return false;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.size() != y.size()) return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            const auto other = y.constFind(it.key());
            if (other == y.constEnd() || !sameJsonValue(it.value(), other.value())) return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace nembor
