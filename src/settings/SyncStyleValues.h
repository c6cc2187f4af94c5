#pragma once

// Project-style values in the settings sync file: the new-project entries and the saved looks.
//
// The application stores a style as JSON with camel-case keys and colours as objects of four
// numbers; the sync file carries the same values with snake-case keys at every level, colours as
// "#RRGGBB" or "#RRGGBBAA" text and without the project's content, so that other editions can read
// and write them. A value from the file is accepted only when the style holds it exactly: it must
// come back unchanged from a round trip through the style.
//
// Threads: main thread only for the entries (they touch the user defaults); the conversions are
// plain functions.

#include "settings/SyncedSetting.h"

#include "model/ProjectStyle.h"
#include "model/RGBA.h"
#include "platform/core/SettingsStore.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nembor::NemborSettingsSync {

// Keys of the style's JSON form that hold a project's content rather than its look.
const QStringList& contentKeys();
// The 51 style properties synced for new projects, in order.
const QStringList& newProjectProperties();
// Text values longer than this are not taken from the file.
inline constexpr qsizetype maximumTextLength = 256;

// cameraAutoMove -> camera_auto_move; every capital becomes "_" and its small letter.
QString snakeCase(const QString& name);
// camera_auto_move -> cameraAutoMove; "a__b" -> "aB".
QString camelCase(const QString& name);

// "#RRGGBB", or "#RRGGBBAA" when alpha is not FF; components clamped to 0-1, rounded half away
// from zero.
QString hexColor(const RGBA& color);
// Six or eight hexadecimal digits after at most one "#"; nothing for anything else.
std::optional<RGBA> parseHexColor(const QString& text);
// An object with exactly "red", "green", "blue" (numbers) and optionally "alpha".
std::optional<RGBA> colorFromObject(const QJsonValue& value);

// The application's form to the sync form: colour objects become text, object keys snake case.
QJsonValue jsonForm(const QJsonValue& value);
// The sync form back to the application's form, against the value at the same place in a template
// (the default style): colours are recognised only where the template holds one.
QJsonValue styleForm(const QJsonValue& value, const std::optional<QJsonValue>& templateValue);

// The style in sync form without its content keys (the logo kept only when asked), "fontFamily"
// as empty text when the style has none. Empty when the style cannot be turned into JSON.
QJsonObject styleDictionary(const ProjectStyle& style, bool keepLogo);
// The style a dictionary in sync form describes, laid over the default style.
std::optional<ProjectStyle> styleFromDictionary(const QJsonObject& dictionary);

// The entry of one new-project property (camel-case name), the 51 entries in order, and the entry
// of "looks.saved". The entries made together share the dictionary of the stored style for as long
// as its stored bytes stay the same, so a snapshot decodes the style once, not 51 times.
SyncedSetting newProjectSetting(SettingsStore& defaults, const QString& property);
std::vector<SyncedSetting> newProjectSettings(SettingsStore& defaults);
SyncedSetting savedLooksSetting(SettingsStore& defaults);

} // namespace nembor::NemborSettingsSync
