// The media layer's code over FFmpeg runs in its back-end module, loaded on first use. The module
// uses the program's own copy of the layers below it: a log category switched here is the one the
// module's code logs through.

#include "platform/core/BackendModule.h"
#include "platform/core/Logging.h"
#include "platform/media/MovieAsset.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> mediaWarnings{0};

void countMediaWarnings(QtMsgType type, const QMessageLogContext& context, const QString&) {
    if (type == QtWarningMsg && context.category && qstrcmp(context.category, "nembor.platform.media") == 0)
        ++mediaWarnings;
}

TEST(MediaModule, LogsThroughTheProgramsCategory) {
    if (!nembor::module::modulesBuilt()) GTEST_SKIP() << "this build links its back-ends (not x86-64)";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("not-a-movie.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    // This object, not the rules every category of the name follows.
    auto& category = const_cast<QLoggingCategory&>(nembor::logPlatformMedia());
    const bool wasEnabled = category.isWarningEnabled();
    const QtMessageHandler previous = qInstallMessageHandler(countMediaWarnings);
    mediaWarnings = 0;
    category.setEnabled(QtWarningMsg, false);
    EXPECT_FALSE(nembor::MovieAsset::open(path).has_value());
    const int whileOff = mediaWarnings;
    category.setEnabled(QtWarningMsg, true);
    EXPECT_FALSE(nembor::MovieAsset::open(path).has_value());
    const int whileOn = mediaWarnings;
    category.setEnabled(QtWarningMsg, wasEnabled);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(nembor::module::isLoaded("media")) << "the movie was not read by the media module";
    EXPECT_EQ(whileOff, 0) << "the module logs through a category of its own";
    EXPECT_EQ(whileOn, 1);
}

} // namespace
