#include "app/DocumentRouting.h"
#include "app/OpenPanel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include "support/WindowTesting.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(DocumentRouting, OnlyTheExactGuideExtensionOpensAGuideAndOnlyExactPackagesAreTakenFromOutside) {
    struct Case {
        const char* location;
        DocumentKind kind;
        bool handedOver;
    };
    const Case cases[] = {
        {"/p/Demo.kavrelnembor", DocumentKind::project, true},
        {"/p/Steps.kavrelguide", DocumentKind::guide, true},
        {"/p/Steps.kavrelguide/", DocumentKind::guide, true},
        {"/p/Steps.old.kavrelguide", DocumentKind::guide, true},
        {"/p/Steps.KavrelGuide", DocumentKind::project, false},
        {"/p/Demo.KAVRELNEMBOR", DocumentKind::project, false},
        {"/p/Demo.kavrelnembor.zip", DocumentKind::project, false},
        {"/p/movie.mp4", DocumentKind::project, false},
        {"/p/Demo", DocumentKind::project, false},
        {"/p/.kavrelguide", DocumentKind::project, false},
        {"relative/Steps.kavrelguide", DocumentKind::guide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(documentKind(QString::fromUtf8(c.location)), c.kind);
        EXPECT_EQ(isHandedOverDocument(QString::fromUtf8(c.location)), c.handedOver);
    }
}

TEST(DocumentRouting, CommandLineDocumentsSkipLaunchArgumentsAndBecomeAbsolutePaths) {
    const QStringList arguments = {QStringLiteral("kavrel-nembor"),
                                   QStringLiteral("-openProject"),
                                   QStringLiteral("latest"),
                                   QStringLiteral("a.kavrelnembor"),
                                   QStringLiteral("-windowFrame.home"),
                                   QStringLiteral("-dash.kavrelnembor"),
                                   QStringLiteral("/x/b.kavrelguide"),
                                   QStringLiteral("file:///x/c%20d.kavrelguide"),
                                   QStringLiteral("https://example.com/e.kavrelguide"),
                                   QStringLiteral("-lonely")};
    const CommandLine line = readCommandLine(arguments, QStringLiteral("/home/u/work"));
    // A launch argument's value is taken whatever it looks like, when it names no package there is.
    EXPECT_TRUE(line.unknownOptions.isEmpty());
    const QStringList& documents = line.documents;
    EXPECT_EQ(documents, (QStringList{QStringLiteral("a.kavrelnembor"), QStringLiteral("/x/b.kavrelguide"),
                                      QStringLiteral("file:///x/c%20d.kavrelguide"),
                                      QStringLiteral("https://example.com/e.kavrelguide")}));
    const QString here = QStringLiteral("/home/u/work");
    EXPECT_EQ(documentLocation(documents[0], here), QStringLiteral("/home/u/work/a.kavrelnembor"));
    EXPECT_EQ(documentLocation(documents[1], here), QStringLiteral("/x/b.kavrelguide"));
    EXPECT_EQ(documentLocation(documents[2], here), QStringLiteral("/x/c d.kavrelguide"));
    EXPECT_EQ(documentLocation(documents[3], here), std::nullopt);
    EXPECT_EQ(documentLocation(QStringLiteral("../up/./f.kavrelnembor"), here),
              QStringLiteral("/home/u/up/f.kavrelnembor"));
}

TEST(DocumentRouting, UnknownOptionsAreReportedAndADoubleDashEndsTheOptions) {
    struct Case {
        QStringList arguments;
        QStringList documents;
        QStringList unknown;
    };
    const Case cases[] = {
        // A package named like an option is no launch argument: it takes no value and is reported.
        {{"-dash.kavrelnembor", "After.kavrelnembor"}, {"After.kavrelnembor"}, {"-dash.kavrelnembor"}},
        {{"--", "-dash.kavrelnembor", "--", "-openProject"},
         {"-dash.kavrelnembor", "--", "-openProject"},
         {}},
        {{"--verbose", "-5", "-/x.kavrelguide", "a.kavrelguide"},
         {"a.kavrelguide"},
         {"--verbose", "-5", "-/x.kavrelguide"}},
        {{"-openProject", "-dash.kavrelnembor", "-", "b.kavrelguide"}, {"-", "b.kavrelguide"}, {}},
        {{"-welcomeGuideSeen", "--", "-c.kavrelguide"}, {"-c.kavrelguide"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = readCommandLine(QStringList{QStringLiteral("kavrel-nembor")} + c.arguments,
                                                 QStringLiteral("/nowhere"));
        EXPECT_EQ(line.documents, c.documents);
        EXPECT_EQ(line.unknownOptions, c.unknown);
    }
    EXPECT_TRUE(unknownOptionsMessage({}).isEmpty());
    const QString message = unknownOptionsMessage({QStringLiteral("-dash.kavrelnembor")});
    EXPECT_TRUE(message.contains(QStringLiteral("“-dash.kavrelnembor”"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("“--”"))) << message.toStdString();
}

TEST(DocumentRouting, AKeyNeverTakesAnExistingPackageAsItsValue) {
    QTemporaryDir folder;
    const QDir here(folder.path());
    for (const char* name : {"After.kavrelnembor", "Steps.kavrelguide", "-dash.kavrelnembor", "Folder"})
        ASSERT_TRUE(here.mkdir(QString::fromUtf8(name)));
    QFile plain(here.filePath(QStringLiteral("Plain.kavrelnembor"))); // a file, not a package
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString after = here.filePath(QStringLiteral("After.kavrelnembor"));
    const QString stepsURL =
        QUrl::fromLocalFile(here.filePath(QStringLiteral("Steps.kavrelguide"))).toString();
    struct Case {
        QStringList arguments;
        QStringList documents;
        QStringList keysWithoutValue;
        QStringList launchArguments; // after the program
    };
    const Case cases[] = {
        {{"-v", after}, {after}, {"-v"}, {}},
        {{"-v", "After.kavrelnembor/"}, {"After.kavrelnembor/"}, {"-v"}, {}},
        {{"-NSDocumentRevisionsDebugMode", stepsURL}, {stepsURL}, {"-NSDocumentRevisionsDebugMode"}, {}},
        // The package stays a document even when its name starts with "-".
        {{"-v", "-dash.kavrelnembor", "x.kavrelguide"}, {"-dash.kavrelnembor", "x.kavrelguide"}, {"-v"}, {}},
        {{"-a", "1", "-v", after, "-b", "2"}, {after}, {"-v"}, {"-a", "1", "-b", "2"}},
        // Values that are no package there is: a missing one, a file, a folder without the extension.
        {{"-v", "Missing.kavrelnembor"}, {}, {}, {"-v", "Missing.kavrelnembor"}},
        {{"-v", "Plain.kavrelnembor", "-w", "Folder"}, {}, {}, {"-v", "Plain.kavrelnembor", "-w", "Folder"}},
        // The launch project's value is the package to open.
        {{"-openProject", after}, {}, {}, {"-openProject", after}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line =
            readCommandLine(QStringList{QStringLiteral("kavrel-nembor")} + c.arguments, here.path());
        EXPECT_EQ(line.documents, c.documents);
        EXPECT_EQ(line.keysWithoutValue, c.keysWithoutValue);
        EXPECT_EQ(line.launchArguments, QStringList{QStringLiteral("kavrel-nembor")} + c.launchArguments);
        EXPECT_TRUE(line.unknownOptions.isEmpty());
    }
    EXPECT_TRUE(keysWithoutValueMessage({}).isEmpty());
    const QString message = keysWithoutValueMessage({QStringLiteral("-v")});
    EXPECT_TRUE(message.contains(QStringLiteral("option “-v” ignored"))) << message.toStdString();
}

TEST(DocumentRouting, TheMessageOfUnopenedDocumentsListsAFewAndCountsTheRest) {
    QStringList missing;
    for (int i = 0; i < 5000; ++i)
        missing << QStringLiteral("/p/%1.kavrelnembor").arg(i);
    const QString message = unopenedDocumentsMessage(missing, {QStringLiteral("/p/late.kavrelguide")});
    const QString count = QLocale().toString(5000);
    EXPECT_TRUE(message.contains(count + QStringLiteral(" documents cannot be opened")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("• /p/9.kavrelnembor")));
    EXPECT_FALSE(message.contains(QStringLiteral("/p/10.kavrelnembor")));
    EXPECT_TRUE(
        message.contains(QStringLiteral("and ") + QLocale().toString(4990) + QStringLiteral(" more")));
    EXPECT_TRUE(message.contains(QStringLiteral("Only 20 documents are opened at a time. This one was not")));
    EXPECT_TRUE(message.contains(QStringLiteral("• /p/late.kavrelguide")));
    EXPECT_TRUE(unopenedDocumentsMessage({}, {}).isEmpty());
}

TEST(OpenPanel, PackagesAreChosenWhileOneOrdinaryFolderIsEntered) {
    QTemporaryDir root;
    QDir dir(root.path());
    for (const char* name : {"A.kavrelnembor", "B.kavrelguide", "Plain", "Other", "C.KavrelGuide"})
        ASSERT_TRUE(dir.mkdir(QString::fromUtf8(name)));
    const auto at = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    EXPECT_EQ(openPanelStep({at("A.kavrelnembor")}), OpenPanelStep::choose);
    EXPECT_EQ(openPanelStep({at("A.kavrelnembor"), at("B.kavrelguide")}), OpenPanelStep::choose);
    EXPECT_EQ(openPanelStep({at("Plain")}), OpenPanelStep::enterFolder);
    // A package in another letter case is chosen too (routing then opens it as a project).
    EXPECT_EQ(openPanelStep({at("C.KavrelGuide")}), OpenPanelStep::choose);
    EXPECT_EQ(openPanelStep({at("A.kavrelnembor"), at("Plain")}), OpenPanelStep::stay);
    EXPECT_EQ(openPanelStep({at("Plain"), at("Other")}), OpenPanelStep::stay);
    // A file that only carries the extension is no package.
    EXPECT_EQ(openPanelStep({at("missing.kavrelnembor")}), OpenPanelStep::stay);
    EXPECT_EQ(openPanelStep({}), OpenPanelStep::stay);
}

TEST(OpenPanel, ADoubleClickOnAPackageChoosesItWithoutGoingIntoIt) {
    QTemporaryDir root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("Steps.kavrelguide/Pictures")));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Plain")));
    OpenPanel panel(root.path());
    panel.open();
    ASSERT_TRUE(test::waitUntil([&] { return panel.isVisible(); }));
    EXPECT_EQ(panel.windowTitle(), u"Open Project or Guide"_qs);
    auto* list = panel.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* model = panel.findChild<QFileSystemModel*>();
    ASSERT_TRUE(list && model);
    const QString package = dir.filePath(QStringLiteral("Steps.kavrelguide"));
    QModelIndex item;
    ASSERT_TRUE(test::waitUntil([&] {
        item = model->index(package);
        return item.isValid() && list->visualRect(item).isValid();
    }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    ASSERT_TRUE(test::waitUntil([&] { return panel.result() == QDialog::Accepted; }));
    EXPECT_EQ(panel.chosen(), QStringList{package});
    EXPECT_EQ(panel.directory().absolutePath(), QDir(root.path()).absolutePath());
}

} // namespace
} // namespace nembor
