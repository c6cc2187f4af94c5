#include "platform/core/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(SettingsStore, TypedValuesPersistAcrossInstances) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings/test.conf"));
    {
        SettingsStore s(path);
        s.setBool(QStringLiteral("flag"), true);
        s.setDouble(QStringLiteral("ratio"), 0.25);
        s.setInt(QStringLiteral("count"), -7);
        s.setText(QStringLiteral("name"), QStringLiteral("@odd, text = with signs"));
        s.setBytes(QStringLiteral("data"), QByteArray("\x00\x01\xff/path", 8));
    }
    SettingsStore s(path);
    EXPECT_EQ(s.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(s.doubleValue(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(s.intValue(QStringLiteral("count")), -7);
    EXPECT_EQ(s.textValue(QStringLiteral("name")), QStringLiteral("@odd, text = with signs"));
    EXPECT_EQ(s.bytesValue(QStringLiteral("data")), QByteArray("\x00\x01\xff/path", 8));

    // Missing keys and values of another type give nothing.
    EXPECT_FALSE(s.boolValue(QStringLiteral("missing")).has_value());
    EXPECT_TRUE(s.boolValue(QStringLiteral("missing"), true));
    EXPECT_FALSE(s.intValue(QStringLiteral("name")).has_value());
    EXPECT_FALSE(s.doubleValue(QStringLiteral("data")).has_value());
    EXPECT_FALSE(s.boolValue(QStringLiteral("name")).has_value());

    s.remove(QStringLiteral("flag"));
    EXPECT_FALSE(SettingsStore(path).contains(QStringLiteral("flag")));
}

TEST(SettingsStore, LaunchArgumentsWinForTheRunAndAreNotWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.conf"));
    SettingsStore(path).setText(QStringLiteral("mode"), QStringLiteral("stored"));

    const QStringList args{QStringLiteral("nembor"), QStringLiteral("-mode"), QStringLiteral("given"),
                           QStringLiteral("-flag"), QStringLiteral("YES"), QStringLiteral("--verbose"),
                           QStringLiteral("-scale"), QStringLiteral("1.5"), QStringLiteral("-dangling"),
                           // After "--" only documents follow, whatever they look like.
                           QStringLiteral("--"), QStringLiteral("-late"), QStringLiteral("value")};
    SettingsStore s(path, args);
    EXPECT_EQ(s.textValue(QStringLiteral("mode")), QStringLiteral("given"));
    EXPECT_EQ(s.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(s.doubleValue(QStringLiteral("scale")), 1.5);
    EXPECT_FALSE(s.contains(QStringLiteral("-verbose")));
    EXPECT_FALSE(s.contains(QStringLiteral("dangling")));
    EXPECT_FALSE(s.contains(QStringLiteral("late")));

    s.setText(QStringLiteral("mode"), QStringLiteral("written"));
    s.remove(QStringLiteral("flag"));
    EXPECT_EQ(s.textValue(QStringLiteral("mode")), QStringLiteral("given"));
    EXPECT_EQ(s.boolValue(QStringLiteral("flag")), true);

    SettingsStore plain(path);
    EXPECT_EQ(plain.textValue(QStringLiteral("mode")), QStringLiteral("written"));
    EXPECT_FALSE(plain.contains(QStringLiteral("flag")));
    EXPECT_FALSE(plain.contains(QStringLiteral("scale")));
}

TEST(SettingsStore, ChangedIsEmittedOnlyWhenTheStoredValueDiffers) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.conf"));
    SettingsStore(path).setBool(QStringLiteral("flag"), true);

    SettingsStore s(path);
    QStringList keys;
    QObject::connect(&s, &SettingsStore::changed, [&](const QString& key) { keys.append(key); });
    s.setBool(QStringLiteral("flag"), true); // same as in the file, read back as text
    s.setBool(QStringLiteral("flag"), false);
    s.setDouble(QStringLiteral("ratio"), 0.5);
    s.setDouble(QStringLiteral("ratio"), 0.5);
    s.remove(QStringLiteral("ratio"));
    s.remove(QStringLiteral("ratio"));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("flag"), QStringLiteral("ratio"), QStringLiteral("ratio")}));
}

} // namespace
} // namespace nembor
