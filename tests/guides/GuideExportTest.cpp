#include "guides/GuideExport.h"
#include "guides/GuideFixture.h"

#include <QDirIterator>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using test::entriesIn;
using test::fileBytes;
using test::GuideFixture;
using test::runTool;

// The freedesktop trash of the test: HOME and the XDG data folder inside the test's own folder,
// so the trash lies on the same file system as the exports. Put back when the test ends.
class TestTrash {
public:
    explicit TestTrash(const QString& root) : home_(qgetenv("HOME")), data_(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(root + QStringLiteral("/home/.local/share"));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        useDataFolder(root + QStringLiteral("/home/.local/share"));
        files_ = root + QStringLiteral("/home/.local/share/Trash/files");
    }
    ~TestTrash() {
        qputenv("HOME", home_);
        if (data_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", data_);
    }
    static void useDataFolder(const QString& path) { qputenv("XDG_DATA_HOME", QFile::encodeName(path)); }
    QStringList items() const { return QDir(files_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QByteArray home_;
    QByteArray data_;
    QString files_;
};

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

qsizetype inkedPixels(const QImage& page) {
    qsizetype count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) ++count;
    return count;
}

TEST(GuideExport, PdfHasThePageSizeTitleAndCreatorAndItsPagesRender) {
    struct Case {
        QLocale locale;
        const char* pageSize;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "612 x 792 pts (letter)"},
        {QLocale(QLocale::German, QLocale::Germany), "595 x 842 pts (A4)"},
    };
    for (const auto& c : cases) {
        const LocaleScope scope(c.locale);
        GuideFixture fixture;
        const QString pdf = fixture.temporary.filePath(QStringLiteral("Print guide.pdf"));
        const auto exported =
            exportGuide(fixture.guide, fixture.folder, GuideExportFormat::pdf, pdf, fixture.staging);
        ASSERT_TRUE(exported.has_value()) << exported.error().message.toStdString();

        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
        // Qt writes page sizes in whole points: A4 is 595 x 842.
        const auto field = [&](const char* name) {
            return QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption)
                .match(info)
                .captured(1);
        };
        EXPECT_EQ(field("Page size"), QString::fromLatin1(c.pageSize));
        EXPECT_EQ(field("Title"), fixture.guide.title);
        EXPECT_EQ(field("Creator"), "Kavrel Nembor");
        const auto pages =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        EXPECT_GE(pages, 2) << "three steps with pictures do not fit one page";

        const QString prefix = fixture.temporary.filePath(QStringLiteral("page"));
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, prefix});
        const QStringList rendered = QDir(fixture.temporary.path()).entryList({QStringLiteral("page-*.png")});
        EXPECT_EQ(rendered.size(), pages);
        for (const QString& name : rendered) {
            const QImage page(fixture.temporary.filePath(name));
            EXPECT_FALSE(page.isNull()) << name.toStdString();
            EXPECT_GT(inkedPixels(page), page.width() * page.height() / 200)
                << name.toStdString() << " looks blank";
        }
        // Every page carries its number at its foot, and the texts are there as typed.
        for (int page = 1; page <= pages; ++page) {
            const QString text =
                runTool(QStringLiteral("pdftotext"),
                        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                         QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
            EXPECT_EQ(lines.last().trimmed(), QString::number(page)) << text.toStdString();
        }
        const QString all = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(all.contains(QStringLiteral("Open <Settings> & 'Printers'"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Step 2"))) << all.toStdString();
        EXPECT_TRUE(entriesIn(fixture.staging).size() == 1) << "only the guide package is left in staging";
    }
}

TEST(GuideExport, HtmlIsOneEscapedPageWithItsPolicy) {
    GuideFixture fixture;
    const QString html = fixture.temporary.filePath(QStringLiteral("guide.html"));
    ASSERT_TRUE(exportGuide(fixture.guide, fixture.folder, GuideExportFormat::html, html, fixture.staging)
                    .has_value());
    const QString page = QString::fromUtf8(fileBytes(html));

    EXPECT_TRUE(page.contains(QStringLiteral(
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
        "style-src 'unsafe-inline'\">\n")));
    const QString title = QStringLiteral("Print &lt;everything&gt; &amp; &quot;more&quot; #1");
    EXPECT_TRUE(page.contains(QStringLiteral("<title>") + title + QStringLiteral("</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>") + title + QStringLiteral("</h1>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<p class=\"intro\">Before you start: *check* the &lt;cable&gt; "
                                             "&amp; power.<br>It&#39;s quick.</p>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>Open &lt;Settings&gt; &amp; &#39;Printers&#39;</h2>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>Step 2</h2>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<p>12. Print a &quot;test page&quot; &gt; check it</p>")));
    // No user text reaches the page unescaped, and nothing is loaded from outside.
    for (const char* raw : {"<everything>", "<Settings>", "<cable>", "\"test page\"", "'Printers'"})
        EXPECT_FALSE(page.contains(QString::fromLatin1(raw))) << raw;
    EXPECT_EQ(page.count(QStringLiteral("src=\"data:image/png;base64,")), 4) << "three steps and the logo";
    EXPECT_FALSE(page.contains(QStringLiteral("http://")) || page.contains(QStringLiteral("https://")));
    // The cropped second step: 60 % of 1200 x 900 at two pixels per CSS pixel.
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"360\" height=\"270\" alt=\"Picture for step 2\"")));
}

TEST(GuideExport, MarkdownFolderHoldsTheTextAndNumberedPictures) {
    GuideFixture fixture;
    const QString destination = fixture.temporary.filePath(QStringLiteral("Print guide"));
    ASSERT_TRUE(
        exportGuide(fixture.guide, fixture.folder, GuideExportFormat::markdown, destination, fixture.staging)
            .has_value());
    EXPECT_EQ(entriesIn(destination), (QStringList{"Print guide.md", "images"}));
    EXPECT_EQ(entriesIn(destination + QStringLiteral("/images")),
              (QStringList{"logo.png", "step-01.png", "step-02.png", "step-03.png"}));
    EXPECT_EQ(QImage(destination + QStringLiteral("/images/step-02.png")).size(), QSize(720, 540));

    const QString text = QString::fromUtf8(fileBytes(destination + QStringLiteral("/Print guide.md")));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("![](images/logo.png)\n\n# Print \\<everything\\> \\& \"more\" #1\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("## Step 1: Open \\<Settings\\> \\& 'Printers'\n\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Click the \\*gear\\* \\[icon\\] \\| top\\_right.\\\n\\# not a heading\n\n\\- not a list item\n\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("## Step 2\n\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("## Step 3: Done\\!\n\n12\\. Print a \"test page\" \\> check it\n\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("![Picture for step 3](images/step-03.png)\n\n")));
}

TEST(GuideExport, MarkdownTextIsNamedAfterTheWholeFolderName) {
    struct Case {
        QString folder;
        QString text;
    };
    const Case cases[] = {
        {u"Guide 16 Dec 2026, 14.14.05"_qs, u"Guide 16 Dec 2026, 14.14.05.md"_qs},
        {u"Ein sehr langer Titel für das Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ"_qs,
         u"Ein sehr langer Titel für das Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ.md"_qs},
        {u"Print guide.v2"_qs, u"Print guide.v2.md"_qs},
        {u"Notes.md"_qs, u"Notes.md"_qs}, // a typed ".md" is not doubled
    };
    GuideFixture fixture;
    for (const auto& c : cases) {
        const QString destination = fixture.temporary.filePath(c.folder);
        ASSERT_TRUE(exportGuide(fixture.guide, fixture.folder, GuideExportFormat::markdown, destination,
                                fixture.staging)
                        .has_value());
        EXPECT_EQ(entriesIn(destination), (QStringList{c.text, "images"})) << c.folder.toStdString();
    }
}

TEST(GuideExport, MissingPicturesFailBeforeAnythingIsWritten) {
    GuideFixture fixture;
    const QString html = fixture.temporary.filePath(QStringLiteral("guide.html"));
    ASSERT_TRUE(exportGuide(fixture.guide, fixture.folder, GuideExportFormat::html, html, fixture.staging)
                    .has_value());
    const QByteArray before = fileBytes(html);

    ASSERT_TRUE(QFile::remove(fixture.imagePath(1)));
    auto failed = exportGuide(fixture.guide, fixture.folder, GuideExportFormat::html, html, fixture.staging);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message,
              "A picture is missing (step 2). Replace it or delete the step, then export again.");

    // A picture that is there but not a picture, and one whose stored name leaves the package.
    QFile broken(fixture.imagePath(0));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    failed = exportGuide(fixture.guide, fixture.folder, GuideExportFormat::html, html, fixture.staging);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().guideError, GuideError(GuideError::missingImages, {2}));

    Guide escaping = fixture.guide;
    escaping.steps.erase(escaping.steps.begin() + 1);
    escaping.steps[1].image = QStringLiteral("../chosen-logo.png");
    failed = exportGuide(escaping, fixture.folder, GuideExportFormat::html, html, fixture.staging);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().guideError, GuideError(GuideError::missingImages, {2}));

    escaping.steps.erase(escaping.steps.begin() + 1);
    failed = exportGuide(escaping, fixture.folder, GuideExportFormat::html, html, fixture.staging);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().guideError, GuideError(GuideError::missingImages, {1})) << "unreadable picture";

    EXPECT_EQ(fileBytes(html), before);
    EXPECT_EQ(entriesIn(fixture.temporary.path()).filter(QStringLiteral("partial")), QStringList{});
    EXPECT_EQ(entriesIn(fixture.staging).size(), 1);
}

TEST(GuideExport, EarlierExportGoesToTheTrashOnlyOnceTheNewOneIsComplete) {
    for (const auto format : {GuideExportFormat::pdf, GuideExportFormat::markdown}) {
        GuideFixture fixture;
        const TestTrash trash(fixture.temporary.path());
        const QString destination = fixture.temporary.filePath(QStringLiteral("Export"));
        ASSERT_TRUE(
            exportGuide(fixture.guide, fixture.folder, format, destination, fixture.staging).has_value());

        fixture.guide.title = QStringLiteral("Second edition");
        const auto second = exportGuide(fixture.guide, fixture.folder, format, destination, fixture.staging);
        ASSERT_TRUE(second.has_value()) << second.error().message.toStdString();
        EXPECT_EQ(trash.items(), QStringList{"Export"});
        EXPECT_EQ(entriesIn(fixture.temporary.path()).filter(QStringLiteral("Export")), QStringList{"Export"})
            << "no hidden sibling is left beside the export";

        // A trash that refuses: the export fails and the export in place stays as it is.
        const QByteArray shown = format == GuideExportFormat::pdf
                                     ? fileBytes(destination)
                                     : fileBytes(destination + QStringLiteral("/Export.md"));
        const QString blocker = fixture.temporary.filePath(QStringLiteral("not-a-folder"));
        QFile(blocker).open(QIODevice::WriteOnly);
        TestTrash::useDataFolder(blocker);
        fixture.guide.title = QStringLiteral("Third edition");
        const auto refused = exportGuide(fixture.guide, fixture.folder, format, destination, fixture.staging);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().message,
                  "“Export” could not be moved to the trash, so it was not replaced.");
        EXPECT_EQ(format == GuideExportFormat::pdf ? fileBytes(destination)
                                                   : fileBytes(destination + QStringLiteral("/Export.md")),
                  shown);
        EXPECT_EQ(entriesIn(fixture.temporary.path()).filter(QStringLiteral("Export")),
                  QStringList{"Export"});
        EXPECT_EQ(entriesIn(fixture.staging).size(), 1);
    }
}

} // namespace
} // namespace nembor
