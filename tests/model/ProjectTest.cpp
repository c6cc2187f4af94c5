#include "model/Project.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace nembor {
namespace {

Project sampleProject() {
    Project p;
    p.id = QUuid::fromString(QStringLiteral("0F8E5A52-3C1B-4C1E-9D0A-5B7C2E1F3A4D"));
    p.name = QStringLiteral("Recording one");
    p.created = QDateTime::fromSecsSinceEpoch(1740821400, Qt::UTC);
    p.sourceKind = Project::SourceKind::window;
    p.sourceName = QStringLiteral("Terminal");
    p.duration = 12.5;
    p.pixelWidth = 3024;
    p.pixelHeight = 1964;
    p.scale = 2;
    p.audioSources = std::vector{AudioSource::microphone, AudioSource::system};
    p.cameraLead = 0.25;
    p.framesPerSecond = 60;
    return p;
}

TEST(Project, RoundTripsWithSortedKeysAndOptionalsLeftOut) {
    const Project full = sampleProject();
    const QByteArray bytes = encodePackageJson(full);
    const char* keys[] = {"audioSources",    "cameraLead", "created",    "duration",
                          "framesPerSecond", "id",         "name",       "pixelHeight",
                          "pixelWidth",      "scale",      "sourceKind", "sourceName"};
    for (std::size_t i = 1; i < std::size(keys); ++i)
        EXPECT_LT(bytes.indexOf(QByteArray("\"") + keys[i - 1] + '"'),
                  bytes.indexOf(QByteArray("\"") + keys[i] + '"'))
            << keys[i];
    EXPECT_TRUE(bytes.contains("\"2025-03-01T09:30:00Z\""));
    EXPECT_TRUE(bytes.contains("\"0F8E5A52-3C1B-4C1E-9D0A-5B7C2E1F3A4D\""));
    EXPECT_EQ(decodeJsonBytes<Project>(bytes).value(), full);

    Project older = full;
    older.audioSources.reset();
    older.cameraLead.reset();
    older.framesPerSecond.reset();
    const QByteArray olderBytes = encodePackageJson(older);
    for (const char* key : {"audioSources", "cameraLead", "framesPerSecond", "null"})
        EXPECT_FALSE(olderBytes.contains(key)) << key;
    EXPECT_EQ(decodeJsonBytes<Project>(olderBytes).value(), older);
}

TEST(Project, CreatedLosesItsFractionOfASecond) {
    Project p = sampleProject();
    p.created = QDateTime::fromMSecsSinceEpoch(1740821400750, Qt::UTC);
    const Project back = decodeJsonBytes<Project>(encodePackageJson(p)).value();
    EXPECT_EQ(back.created, QDateTime::fromSecsSinceEpoch(1740821400, Qt::UTC));
    EXPECT_NE(back, p);
}

// The sample record as a JSON object, with one key replaced (or removed when value is undefined).
QByteArray withKey(const char* key, const QJsonValue& value) {
    QJsonObject o = encodeJson(sampleProject()).toObject();
    if (value.isUndefined())
        o.remove(QLatin1String(key));
    else
        o.insert(QLatin1String(key), value);
    return compactJsonBytes(o);
}

TEST(Project, NullOptionalsReadAsAbsent) {
    for (const char* key : {"audioSources", "cameraLead", "framesPerSecond"}) {
        const auto p = decodeJsonBytes<Project>(withKey(key, QJsonValue::Null));
        ASSERT_TRUE(p.has_value()) << key;
        EXPECT_EQ(decodeJsonBytes<Project>(withKey(key, QJsonValue::Undefined)).value(), *p) << key;
    }
}

TEST(Project, AnyUnreadableValueFailsTheWholeRecord) {
    const QJsonValue undefined(QJsonValue::Undefined);
    struct Case {
        const char* key;
        QJsonValue value;
    };
    const Case cases[] = {
        {"id", undefined},
        {"name", undefined},
        {"created", undefined},
        {"sourceKind", undefined},
        {"sourceName", undefined},
        {"duration", undefined},
        {"pixelWidth", undefined},
        {"pixelHeight", undefined},
        {"scale", undefined},
        {"name", QJsonValue::Null},
        {"sourceKind", QStringLiteral("screen")},
        {"sourceKind", QStringLiteral("Display")},
        {"audioSources", QJsonArray{QStringLiteral("system"), QStringLiteral("camera")}},
        {"audioSources", QStringLiteral("system")},
        {"created", QStringLiteral("2025-03-01T09:30:00.5Z")},
        {"created", QStringLiteral("2025-03-01 09:30:00")},
        {"id", QStringLiteral("not-a-uuid")},
        {"duration", QStringLiteral("12.5")},
        {"pixelWidth", 3024.5},
        {"framesPerSecond", QStringLiteral("60")},
        {"cameraLead", true},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeJsonBytes<Project>(withKey(c.key, c.value)).has_value())
            << c.key << " " << compactJsonBytes(QJsonObject{{"v", c.value}}).toStdString();
}

TEST(Project, AbsurdNumbersAreClampedToWhatARecordingCanBe) {
    struct Case {
        const char* key;
        QJsonValue value;
        std::function<bool(const Project&)> holds;
    };
    const Case cases[] = {
        {"duration", 1e308, [](const Project& p) { return p.duration == Project::longestDuration; }},
        {"duration", 1e9, [](const Project& p) { return p.duration == Project::longestDuration; }},
        {"duration", -5, [](const Project& p) { return p.duration == 0; }},
        {"pixelWidth", -3024, [](const Project& p) { return p.pixelWidth == 0; }},
        {"pixelHeight", 1e15, [](const Project& p) { return p.pixelHeight == Project::largestPixelSide; }},
        {"scale", 0, [](const Project& p) { return p.scale == 1; }},
        {"scale", -2, [](const Project& p) { return p.scale == 1; }},
        {"scale", 1e300, [](const Project& p) { return p.scale == Project::largestScale; }},
        {"framesPerSecond", 0, [](const Project& p) { return !p.framesPerSecond; }},
        {"framesPerSecond", -30, [](const Project& p) { return !p.framesPerSecond; }},
        {"framesPerSecond", 1e12,
         [](const Project& p) { return p.framesPerSecond == Project::highestFrameRate; }},
        {"cameraLead", -1e200, [](const Project& p) { return p.cameraLead == -Project::longestDuration; }},
        {"duration", 12.5, [](const Project& p) { return p == sampleProject(); }},
    };
    for (const auto& c : cases) {
        const auto p = decodeJsonBytes<Project>(withKey(c.key, c.value));
        ASSERT_TRUE(p.has_value()) << c.key;
        EXPECT_TRUE(c.holds(*p)) << c.key << " " << c.value.toDouble();
    }
}

TEST(Project, DurationTextRoundsToWholeSecondsWithoutHours) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},  {0.49, "0:00"},  {0.5, "0:01"},   {59.5, "1:00"},
        {60, "1:00"}, {3725, "62:05"}, {124.6, "2:05"},
    };
    for (const auto& [seconds, text] : cases) {
        Project p;
        p.duration = seconds;
        EXPECT_EQ(p.durationText(), QString::fromLatin1(text)) << seconds;
    }
    // A duration read from a broken file must not overflow.
    for (double wild : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        Project p;
        p.duration = wild;
        EXPECT_FALSE(p.durationText().isEmpty());
    }
}

TEST(Project, DefaultNameIsRecordingAndTheLocalDate) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime created(QDate(2025, 3, 1), QTime(9, 30, 17), Qt::LocalTime);
    const QString name = Project::defaultName(created);
    QLocale::setDefault(saved);
    EXPECT_EQ(name, QStringLiteral("Recording Mar 1, 2025, 9:30 AM"));
}

} // namespace
} // namespace nembor
