#include "app/AboutView.h"

#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/RZStyle.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace nembor {

namespace {

constexpr int columnWidth = 420;
constexpr int sidePadding = 32;
constexpr int textWidth = 320;
constexpr int symbolBox = 20;
constexpr int symbolSize = 16;

QString translated(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("AboutView", text, comment);
}

// A feature's symbol, drawn in the strong accent colour of the appearance it is painted in.
class FeatureSymbol : public QWidget {
public:
    FeatureSymbol(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        setFixedSize(symbolBox, symbolBox);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPixmap picture =
            symbolPixmap(symbol_, symbolSize, appAccentStrongColor(palette()), devicePixelRatioF());
        if (picture.isNull()) return;
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), picture);
    }

private:
    QString symbol_;
};

QLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void addWithTopPadding(QVBoxLayout* column, QWidget* widget, int padding,
                       Qt::Alignment alignment = Qt::AlignHCenter) {
    column->addSpacing(padding);
    column->addWidget(widget, 0, alignment);
}

QLabel* webLink(const QString& title, const QUrl& url, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(rzSystemFont(12));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(Qt::TabFocus);
    label->setAccessibleName(title);
    label->setOpenExternalLinks(false);
    label->setProperty("linkTitle", title);
    label->setProperty("linkTarget", url.toString(QUrl::FullyEncoded));
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& target) { openWebLink(QUrl(target)); });
    return label;
}

// A link's text in the link colour of an appearance (rich text takes its colours when it is set).
void colorLink(QLabel* label, const QColor& color) {
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                       .arg(label->property("linkTarget").toString().toHtmlEscaped(), color.name(),
                            label->property("linkTitle").toString().toHtmlEscaped()));
}

} // namespace

QPixmap appIconPixmap(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/kavrel-nembor.svg"));
    if (renderer.isValid()) {
        QPainter painter(&picture);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return picture;
}

QString AboutView::versionText(const QString& version, const QString& build) {
    return QStringLiteral("%1 (%2)").arg(version.isEmpty() ? QStringLiteral("1.0") : version,
                                         build.isEmpty() ? QStringLiteral("1") : build);
}

QString AboutView::versionText() {
    return versionText(appVersion(), appBuildNumber());
}

QString AboutView::copyrightText() {
#ifdef NEMBOR_COPYRIGHT
    return QStringLiteral(NEMBOR_COPYRIGHT);
#else
    return {};
#endif
}

std::vector<AboutView::Feature> AboutView::features() {
    return {
        //: A feature line of the About window
        {translated("Record a display or a window, with your voice"), QStringLiteral("record.circle")},
        //: A feature line of the About window
        {translated("Smooth zooms on every click, with a 3D tilt"), QStringLiteral("plus.magnifyingglass")},
        //: A feature line of the About window
        {translated("Trim, cut, add text and hide private details"), QStringLiteral("scissors")},
        //: A feature line of the About window
        {translated("Export for YouTube, Shorts, LinkedIn and X"), QStringLiteral("square.and.arrow.up")},
        //: A feature line of the About window
        {translated("No account, no ads, nothing uploaded"), QStringLiteral("lock.shield")},
    };
}

AboutView::AboutView(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("aboutView"));
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sidePadding, 0, sidePadding, 22);
    column->setSpacing(0);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setPixmap(appIconPixmap(128));
    icon->setFixedSize(128, 128);
    icon->setScaledContents(true);
    icon->setAccessibleName(appShortName());
    addWithTopPadding(column, icon, 26);

    auto* name = centredLabel(appShortName(), rzSystemFont(28, QFont::Bold), this);
    name->setObjectName(QStringLiteral("appName"));
    addWithTopPadding(column, name, 8);

    //: The About window's version line; %1 is the version with the build in parentheses
    auto* version = centredLabel(translated("Version %1").arg(versionText()), rzSystemFont(12), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    version->setFocusPolicy(Qt::TabFocus);
    version->setAccessibleName(version->text());
    addWithTopPadding(column, version, 2);
    secondary_.push_back(version);

    auto* summary = centredLabel(
        //: The About window's sentence on what the application does
        translated("Screen recordings that look produced: smooth zooms, a clean cursor and exports for every "
                   "platform, without editing skills."),
        rzSystemFont(13), this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    // A fixed width lets the label take the height of every wrapped line.
    summary->setFixedWidth(textWidth);
    addWithTopPadding(column, summary, 14);
    secondary_.push_back(summary);

    auto* featureList = new QWidget(this);
    featureList->setObjectName(QStringLiteral("features"));
    auto* lines = new QVBoxLayout(featureList);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(7);
    for (const Feature& feature : features()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new FeatureSymbol(feature.symbol, featureList));
        auto* text = new QLabel(feature.text, featureList);
        text->setFont(rzSystemFont(12));
        line->addWidget(text);
        line->addStretch(1);
        lines->addLayout(line);
    }
    addWithTopPadding(column, featureList, 18);

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    //: Button of the About window that shows the welcome window
    auto* welcome = new QPushButton(translated("Welcome Guide"), buttons);
    welcome->setObjectName(QStringLiteral("welcomeGuide"));
    welcome->setAutoDefault(false);
    connect(welcome, &QPushButton::clicked, this, [this] {
        if (actions_.showWelcome) actions_.showWelcome();
    });
    //: Button of the About window that opens the Settings window
    auto* settings = new QPushButton(translated("Settings…"), buttons);
    settings->setObjectName(QStringLiteral("settings"));
    settings->setAutoDefault(false);
    connect(settings, &QPushButton::clicked, this, [this] {
        if (actions_.showSettings) actions_.showSettings();
    });
    row->addWidget(welcome);
    row->addWidget(settings);
    addWithTopPadding(column, buttons, 20);

    auto* links = new QWidget(this);
    auto* linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(16);
    //: Link of the About window to the privacy policy
    auto* privacy = webLink(translated("Privacy Policy"), privacyPageURL(), links);
    privacy->setObjectName(QStringLiteral("privacyPolicy"));
    //: Link of the About window to the vendor's support page
    auto* support = webLink(translated("Support"), supportPageURL(interfaceLanguage()), links);
    support->setObjectName(QStringLiteral("support"));
    linkRow->addWidget(privacy);
    linkRow->addWidget(support);
    links_ = {privacy, support};
    addWithTopPadding(column, links, 12);

    copyright_ = centredLabel(copyrightText(), rzSystemFont(10), this);
    copyright_->setObjectName(QStringLiteral("copyright"));
    addWithTopPadding(column, copyright_, 18);

    applyColors();
}

void AboutView::applyColors() {
    const bool dark = themeIsDark(palette());
    for (QLabel* label : secondary_) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, themeColor(ThemeRole::secondaryText, dark));
        label->setPalette(p);
    }
    for (QLabel* label : links_)
        colorLink(label, themeColor(ThemeRole::link, dark));
    QPalette p = copyright_->palette();
    p.setColor(QPalette::WindowText, themeColor(ThemeRole::tertiaryText, dark));
    copyright_->setPalette(p);
}

void AboutView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColors();
}

} // namespace nembor
