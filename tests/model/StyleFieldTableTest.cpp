#include "model/Look.h"
#include "model/StyleFieldTable.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSet>

using namespace nembor;

namespace {

ProjectStyle withEveryOptionalSet() {
    ProjectStyle s;
    s.wallpaper = QStringLiteral("wallpaper.png");
    s.zooms = std::vector<ZoomEdit>{};
    s.music = BackgroundMusic{};
    s.versions = std::vector<FrameShape>{FrameShape::landscape};
    s.fontFamily = QStringLiteral("DejaVu Sans");
    s.logo = ProjectLogo{};
    return s;
}

} // namespace

TEST(StyleFieldTable, EveryStoredKeyIsDeclaredOnceAndWrittenFromTheTable) {
    QStringList keys;
    forEachStyleField([&](const auto& field) { keys.append(QLatin1String(field.key)); });
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());

    const QStringList written = toJson(withEveryOptionalSet()).toObject().keys();
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()), QSet<QString>(keys.begin(), keys.end()));
}

TEST(StyleFieldTable, ALookCopiesItsFieldsAndLeavesContentAlone) {
    ProjectStyle project = withEveryOptionalSet();
    project.padding = 0.01;
    project.showCamera = false;
    ProjectStyle look;
    look.padding = 0.15;
    look.cursorSmoothing = 0.9;
    look.showCamera = true;
    look.texts.push_back(TextOverlay{});
    const ProjectStyle applied = Look::apply(project, look);
    EXPECT_EQ(applied.padding, 0.15);
    EXPECT_EQ(applied.cursorSmoothing, 0.9);
    EXPECT_FALSE(applied.showCamera); // a switch of the project's, not the look's
    EXPECT_TRUE(applied.texts.empty());
    EXPECT_EQ(applied.wallpaper, project.wallpaper);
}
