#pragma once

// A small guide made by the test: three steps with pictures, marks, a crop, a logo and user texts
// holding characters that HTML and Markdown treat specially.

#include "guides/GuidePackage.h"
#include "model/Guide.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace nembor::test {

// A screen-like picture: a light window with a title bar, a few coloured blocks and a label.
inline QImage screenPicture(int width, int height, QColor block, const QString& label) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(236, 236, 240));
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, width, height / 12), QColor(210, 210, 215));
    p.fillRect(QRect(width / 8, height / 4, width / 3, height / 3), block);
    p.fillRect(QRect(width / 2, height / 2, width / 4, height / 5), QColor(40, 120, 200));
    QFont font;
    font.setPixelSize(std::max(12, height / 30));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(width / 8, height / 6), label);
    return picture;
}

inline GuideAnnotation mark(GuideAnnotation::Kind kind, GuidePoint a, GuidePoint b) {
    return GuideAnnotation{QUuid::createUuid(), kind, a, b};
}

struct GuideFixture {
    QTemporaryDir temporary;
    QString staging;
    QString folder; // the guide package
    Guide guide;

    GuideFixture() {
        EXPECT_TRUE(temporary.isValid());
        staging = temporary.filePath(QStringLiteral("Staging"));
        folder = makeGuidePackage(staging).value();
        guide.id = QUuid::createUuid();
        guide.created = QDateTime::currentDateTimeUtc();
        guide.title = QStringLiteral("Print <everything> & \"more\" #1");
        guide.introduction = QStringLiteral("Before you start: *check* the <cable> & power.\nIt's quick.\n\n"
                                            "1. Have paper ready.");

        const QString logoFile = temporary.filePath(QStringLiteral("chosen-logo.png"));
        QImage logo(320, 80, QImage::Format_ARGB32_Premultiplied);
        logo.fill(Qt::transparent);
        QPainter(&logo).fillRect(QRect(10, 10, 300, 60), QColor(200, 40, 40));
        EXPECT_TRUE(logo.save(logoFile));
        guide.branding.logo = storeGuideLogo(logoFile, folder).value();

        GuideStep first;
        first.id = QUuid::createUuid();
        first.title = QStringLiteral("Open <Settings> & 'Printers'");
        first.text =
            QStringLiteral("Click the *gear* [icon] | top_right.\n# not a heading\n\n- not a list item");
        first.image = storeStepPicture(
                          screenPicture(1600, 1000, QColor(230, 90, 60), QStringLiteral("Settings")), folder)
                          .value();
        first.pixelWidth = 1600;
        first.pixelHeight = 1000;
        first.click = GuidePoint{0.3, 0.4};
        first.origin = GuideStep::Origin::click;
        first.annotations = {GuideAnnotation::clickRing(0.3, 0.4, 1600, 1000),
                             mark(GuideAnnotation::Kind::arrow, {0.7, 0.8}, {0.35, 0.45})};

        GuideStep second;
        second.id = QUuid::createUuid();
        second.text = QStringLiteral("Choose the printer & press `Add`.");
        second.image = storeStepPicture(
                           screenPicture(1200, 900, QColor(60, 170, 90), QStringLiteral("Printers")), folder)
                           .value();
        second.pixelWidth = 1200;
        second.pixelHeight = 900;
        second.crop = GuideRect{0.1, 0.1, 0.6, 0.6};
        second.annotations = {mark(GuideAnnotation::Kind::highlight, {0.5, 0.5}, {0.75, 0.7}),
                              mark(GuideAnnotation::Kind::redaction, {0.12, 0.25}, {0.3, 0.4})};

        GuideStep third;
        third.id = QUuid::createUuid();
        third.title = QStringLiteral("Done!");
        third.text = QStringLiteral("12. Print a \"test page\" > check it");
        third.image =
            storeStepPicture(screenPicture(800, 600, QColor(150, 80, 200), QStringLiteral("Done")), folder)
                .value();
        third.pixelWidth = 800;
        third.pixelHeight = 600;

        guide.steps = {first, second, third};
        EXPECT_TRUE(saveGuide(guide, folder).has_value());
    }

    QString imagePath(size_t step) const { return guideImagePath(folder, *guide.steps[step].image).value(); }
};

// Runs a program to its end; its standard output, or a failed test and nothing.
inline QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The names in a folder, hidden ones included, in byte order.
inline QStringList entriesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort(Qt::CaseSensitive);
    return names;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace nembor::test
