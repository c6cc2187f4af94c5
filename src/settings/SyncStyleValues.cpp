#include "settings/SyncStyleValues.h"

#include "model/Look.h"
#include "model/Preferences.h"
#include "model/StyleFieldTable.h"

#include <QJsonArray>
#include <QUuid>

#include <cmath>
#include <memory>

namespace nembor::NemborSettingsSync {

namespace {

const QString looksKey = QStringLiteral("looks");

// False when a text anywhere inside the value is longer than the cap.
bool textsWithinLimit(const QJsonValue& value) {
    if (value.isString()) return value.toString().size() <= maximumTextLength;
    if (value.isArray()) {
        for (const auto& element : value.toArray())
            if (!textsWithinLimit(element)) return false;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.key().size() > maximumTextLength || !textsWithinLimit(it.value())) return false;
    }
    return true;
}

QJsonValue upperHexText(const QJsonValue& value) {
    if (value.isString() && value.toString().startsWith(QLatin1Char('#'))) return value.toString().toUpper();
    return value;
}

// The style dictionary of the stored new-project style, made again only when the stored bytes
// change.
class NewProjectDictionary {
public:
    explicit NewProjectDictionary(SettingsStore& defaults) : defaults_(defaults) {}

    QJsonObject current() {
        const QByteArray bytes =
            defaults_.bytesValue(QString::fromLatin1(NewProjectStyle::key)).value_or(QByteArray());
        if (!valid_ || bytes != bytes_) {
            ProjectStyle style;
            if (!bytes.isEmpty())
                if (auto decoded = NewProjectStyle::decode(bytes)) style = *decoded;
            dictionary_ = styleDictionary(NewProjectStyle::lookOnly(style), false);
            bytes_ = bytes;
            valid_ = true;
        }
        return dictionary_;
    }

private:
    SettingsStore& defaults_;
    bool valid_ = false;
    QByteArray bytes_;
    QJsonObject dictionary_;
};

SyncedSetting makeNewProjectSetting(SettingsStore& defaults, const QString& property,
                                    std::shared_ptr<NewProjectDictionary> saved);

const QJsonObject& defaultStyleTemplate() {
    static const QJsonObject object = toJson(ProjectStyle{}).toObject();
    return object;
}

} // namespace

const QStringList& contentKeys() {
    static const QStringList keys = styleFieldKeys(StyleFieldRole::content);
    return keys;
}

const QStringList& newProjectProperties() {
    static const QStringList names = styleFieldKeys(StyleFieldRole::newProject);
    return names;
}

QString snakeCase(const QString& name) {
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c.isUpper()) {
            out += QLatin1Char('_');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QString camelCase(const QString& name) {
    const QStringList pieces = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    QString out = pieces.value(0);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        if (piece.isEmpty()) continue;
        out += piece.left(1).toUpper() + piece.mid(1);
    }
    return out;
}

QString hexColor(const RGBA& color) {
    const auto byte = [](double component) {
        const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
        return int(std::round(clamped * 255.0)); // std::round takes halves away from zero
    };
    const auto digits = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    };
    QString text =
        QLatin1Char('#') + digits(byte(color.red)) + digits(byte(color.green)) + digits(byte(color.blue));
    const QString alpha = digits(byte(color.alpha));
    if (alpha != QLatin1String("FF")) text += alpha;
    return text;
}

std::optional<RGBA> parseHexColor(const QString& text) {
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    for (const QChar c : digits) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) return std::nullopt;
    }
    const auto component = [&](int index) { return digits.mid(index * 2, 2).toInt(nullptr, 16) / 255.0; };
    return RGBA{component(0), component(1), component(2), digits.size() == 8 ? component(3) : 1.0};
}

std::optional<RGBA> colorFromObject(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const bool fourKeys = o.size() == 4 && o.contains(QStringLiteral("alpha"));
    if (o.size() != 3 && !fourKeys) return std::nullopt;
    const QJsonValue r = o.value(QStringLiteral("red"));
    const QJsonValue g = o.value(QStringLiteral("green"));
    const QJsonValue b = o.value(QStringLiteral("blue"));
    if (!r.isDouble() || !g.isDouble() || !b.isDouble()) return std::nullopt;
    const QJsonValue a = o.value(QStringLiteral("alpha"));
    return RGBA{r.toDouble(), g.toDouble(), b.toDouble(), a.isDouble() ? a.toDouble() : 1.0};
}

QJsonValue jsonForm(const QJsonValue& value) {
    if (auto color = colorFromObject(value)) return hexColor(*color);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(snakeCase(it.key()), jsonForm(it.value()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const auto& element : value.toArray())
            out.append(jsonForm(element));
        return out;
    }
    return value;
}

QJsonValue styleForm(const QJsonValue& value, const std::optional<QJsonValue>& templateValue) {
    if (templateValue && colorFromObject(*templateValue) && value.isString()) {
        if (auto color = parseHexColor(value.toString())) return toJson(*color);
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QJsonObject templateObject =
            templateValue && templateValue->isObject() ? templateValue->toObject() : QJsonObject{};
        QJsonObject out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = camelCase(it.key());
            const auto found = templateObject.constFind(key);
            out.insert(key, styleForm(it.value(), found == templateObject.constEnd()
                                                      ? std::nullopt
                                                      : std::optional<QJsonValue>(found.value())));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const auto& element : value.toArray())
            out.append(styleForm(element, std::nullopt));
        return out;
    }
    return value;
}

QJsonObject styleDictionary(const ProjectStyle& style, bool keepLogo) {
    const QJsonValue json = toJson(style);
    if (!json.isObject() || !hasOnlyFiniteNumbers(json)) return {};
    QJsonObject object = json.toObject();
    for (const auto& key : contentKeys())
        if (!(keepLogo && key == QLatin1String("logo"))) object.remove(key);
    if (!object.contains(QStringLiteral("fontFamily")))
        object.insert(QStringLiteral("fontFamily"), QString());
    return jsonForm(object).toObject();
}

std::optional<ProjectStyle> styleFromDictionary(const QJsonObject& dictionary) {
    const QJsonObject& base = defaultStyleTemplate();
    const QJsonObject converted = styleForm(dictionary, QJsonValue(base)).toObject();
    QJsonObject merged = base;
    for (auto it = converted.begin(); it != converted.end(); ++it)
        merged.insert(it.key(), it.value());
    const QJsonValue font = merged.value(QStringLiteral("fontFamily"));
    if (font.isString() && font.toString().isEmpty()) merged.remove(QStringLiteral("fontFamily"));
    auto style = fromJson(merged, std::type_identity<ProjectStyle>{});
    if (!style) return std::nullopt;
    return *style;
}

SyncedSetting newProjectSetting(SettingsStore& defaults, const QString& property) {
    return makeNewProjectSetting(defaults, property, std::make_shared<NewProjectDictionary>(defaults));
}

std::vector<SyncedSetting> newProjectSettings(SettingsStore& defaults) {
    const auto saved = std::make_shared<NewProjectDictionary>(defaults);
    std::vector<SyncedSetting> entries;
    for (const auto& property : newProjectProperties())
        entries.push_back(makeNewProjectSetting(defaults, property, saved));
    return entries;
}

namespace {

SyncedSetting makeNewProjectSetting(SettingsStore& defaults, const QString& property,
                                    std::shared_ptr<NewProjectDictionary> saved) {
    const QString key = snakeCase(property);
    SyncedSetting setting;
    setting.key = QStringLiteral("new_project.") + key;
    setting.read = [saved, key]() -> std::optional<QJsonValue> {
        const QJsonObject dictionary = saved->current();
        const auto found = dictionary.constFind(key);
        if (found == dictionary.constEnd()) return std::nullopt;
        return found.value();
    };
    setting.write = [&defaults, saved, key](const QJsonValue& fileValue) {
        if (!textsWithinLimit(fileValue)) return;
        QJsonValue value = upperHexText(fileValue);
        QJsonObject dictionary = saved->current();
        const QJsonValue current = dictionary.value(key);
        if (value.isObject() && current.isObject()) {
            QJsonObject merged = current.toObject();
            const QJsonObject given = value.toObject();
            for (auto it = given.begin(); it != given.end(); ++it)
                merged.insert(it.key(), upperHexText(it.value()));
            value = merged;
        }
        dictionary.insert(key, value);
        const auto style = styleFromDictionary(dictionary);
        if (!style) return;
        const QJsonObject after = styleDictionary(*style, false);
        const auto found = after.constFind(key);
        if (found == after.constEnd() || !sameJsonValue(found.value(), value)) return;
        NewProjectStyle::save(defaults, *style);
    };
    return setting;
}

} // namespace

SyncedSetting savedLooksSetting(SettingsStore& defaults) {
    SyncedSetting setting;
    setting.key = QStringLiteral("looks.saved");
    setting.read = [&defaults]() -> std::optional<QJsonValue> {
        std::vector<Look> looks;
        if (const auto data = defaults.bytesValue(looksKey)) {
            if (const auto json = parseJson(*data); json && json->isArray())
                looks = JsonObjectReader::lossyListOf<Look>(json->toArray());
        }
        QJsonArray array;
        for (const auto& look : looks) {
            QJsonObject object;
            object.insert(QStringLiteral("id"), uuidToJsonText(look.id));
            object.insert(QStringLiteral("name"), look.name);
            object.insert(QStringLiteral("style"), styleDictionary(look.style, true));
            array.append(object);
        }
        return array;
    };
    setting.write = [&defaults](const QJsonValue& value) {
        if (!value.isArray()) return;
        const QJsonArray array = value.toArray();
        std::vector<Look> looks;
        for (const auto& element : array) {
            if (!element.isObject() || !textsWithinLimit(element)) continue;
            const QJsonObject object = element.toObject();
            const QJsonValue name = object.value(QStringLiteral("name"));
            const QJsonValue styleValue = object.value(QStringLiteral("style"));
            if (!name.isString() || name.toString().isEmpty() || !styleValue.isObject()) continue;
            const auto style = styleFromDictionary(styleValue.toObject());
            if (!style) continue;
            const QJsonValue idValue = object.value(QStringLiteral("id"));
            std::optional<QUuid> id =
                idValue.isString() ? uuidFromJsonText(idValue.toString()) : std::nullopt;
            looks.push_back(Look{id ? *id : QUuid::createUuid(), name.toString(), *style});
        }
        if (!array.isEmpty() && looks.empty()) return;
        defaults.setBytes(looksKey, compactJsonBytes(encodeJson(looks)));
    };
    return setting;
}

} // namespace nembor::NemborSettingsSync
