#include "home/HelpWindow.h"

#include "home/HelpArticle.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/ListSidebarWidth.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>

namespace nembor {

namespace {

constexpr int stepBadge = 24;
constexpr int articlePadding = 32;
constexpr int articleWidth = 640 + 2 * articlePadding;
constexpr int headingSymbol = 30;

QString colorName(ThemeRole role, bool dark) {
    return themeColor(role, dark).name();
}

QImage circleImage(int side, const QColor& fill, const QString& text = {}) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, side, side));
    if (!text.isEmpty()) {
        QFont font;
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(themeTextOn(fill));
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, text);
    }
    return image;
}

QString blockHtml(const HelpBlock& block, bool dark) {
    QString html;
    switch (block.kind) {
    case HelpBlock::Kind::paragraph:
        return QStringLiteral("<p style='line-height:130%;'>%1</p>").arg(emphasisHtml(block.items.front()));
    case HelpBlock::Kind::bullets:
        html = QStringLiteral("<table cellspacing='0' cellpadding='0' style='margin-bottom:12px;'>");
        for (const QString& item : block.items)
            html += QStringLiteral("<tr><td valign='top' style='padding-top:7px; padding-right:10px; "
                                   "padding-bottom:8px;'><img src='help:dot' width='6' height='6'></td>"
                                   "<td style='line-height:130%; padding-bottom:8px;'>%1</td></tr>")
                        .arg(emphasisHtml(item));
        return html + QStringLiteral("</table>");
    case HelpBlock::Kind::steps:
        html = QStringLiteral("<table cellspacing='0' cellpadding='0' style='margin-bottom:12px;'>");
        for (std::size_t i = 0; i < block.items.size(); ++i)
            html += QStringLiteral("<tr><td valign='top' style='padding-right:12px; padding-bottom:12px;'>"
                                   "<img src='help:step%1' width='%2' height='%2'></td>"
                                   "<td valign='top' style='line-height:130%; padding-top:2px; "
                                   "padding-bottom:12px;'>%3</td></tr>")
                        .arg(i + 1)
                        .arg(stepBadge)
                        .arg(emphasisHtml(block.items[i]));
        return html + QStringLiteral("</table>");
    case HelpBlock::Kind::shortcuts:
        html = QStringLiteral("<table cellspacing='0' cellpadding='0' style='margin-bottom:12px;'>");
        for (const auto& [keys, action] : block.rows)
            html += QStringLiteral(
                        "<tr><td style='padding-right:24px; padding-bottom:10px; font-family:monospace; "
                        "color:%1;'>%2</td><td style='padding-bottom:10px;'>%3</td></tr>")
                        .arg(colorName(ThemeRole::secondaryText, dark), keys.toHtmlEscaped(),
                             emphasisHtml(action));
        return html + QStringLiteral("</table>");
    case HelpBlock::Kind::link:
        return QStringLiteral("<p><a href='%1'>%2</a></p>")
            .arg(block.url.toString(QUrl::FullyEncoded).toHtmlEscaped(), block.items.front().toHtmlEscaped());
    }
    return html;
}

// The article: its pictures (heading symbol, bullet dots, step numbers) drawn on demand in the
// accent colour of the window's appearance.
class ArticleView : public QTextBrowser {
public:
    ArticleView(std::function<std::optional<HelpTopic>()> topic, QWidget* parent)
        : QTextBrowser(parent), topic_(std::move(topic)) {}

    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("help"))
            return QTextBrowser::loadResource(type, name);
        const QColor accent = appAccentColor(palette());
        const QString path = name.path();
        if (path == QLatin1String("dot")) return circleImage(6, accent);
        if (path.startsWith(QLatin1String("step"))) return circleImage(stepBadge, accent, path.mid(4));
        if (path == QLatin1String("heading") && topic_())
            return symbolPixmap(symbol(*topic_()), headingSymbol, accent).toImage();
        return {};
    }

protected:
    // Lines wrap at the view's width, but at most at the article's width. The margin follows the
    // view's own width: the viewport's resize comes here too (with the viewport's size), and a
    // margin taken from it would resize the viewport again without end.
    void resizeEvent(QResizeEvent* event) override {
        const int margin = std::max(0, width() - 2 * frameWidth() - articleWidth);
        if (viewportMargins().right() != margin) setViewportMargins(0, 0, margin, 0);
        QTextBrowser::resizeEvent(event);
    }

private:
    std::function<std::optional<HelpTopic>()> topic_;
};

} // namespace

HelpWindow::HelpWindow(int sidebarSizeMode, QWidget* parent) : QMainWindow(parent) {
    //: Title of the help window; %1 is the application's short name
    setWindowTitle(tr("%1 Help").arg(appShortName()));
    setMinimumSize(760, 520);
    resize(900, 640);
    ActionRegistry::shared().installMenuBar(this);

    QStringList titles;
    for (HelpTopic topic : allHelpTopics)
        titles << title(topic);
    sidebarWidth_ = listSidebarWidth(titles, {}, sidebarSizeMode, font());

    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* sidebar = new QWidget(content);
    sidebar->setFixedWidth(sidebarWidth_);
    sidebar->setAutoFillBackground(true);
    sidebar->setBackgroundRole(QPalette::AlternateBase);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    search_ = new QLineEdit(sidebar);
    search_->setPlaceholderText(tr("Search Help"));
    search_->setAccessibleName(tr("Search Help"));
    search_->setClearButtonEnabled(true);
    list_ = new QListWidget(sidebar);
    //: Accessible name of the help window's list of topics
    list_->setAccessibleName(tr("Help Topics"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(16, 16));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAttribute(Qt::WA_MacShowFocusRect, false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; } QListWidget::item { padding: 4px; }"));
    column->addWidget(search_);
    column->addWidget(list_, 1);
    row->addWidget(sidebar);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    row->addWidget(divider);

    article_ = new ArticleView([this] { return selection_; }, content);
    //: Accessible name of the help window's article
    article_->setAccessibleName(tr("Help Article"));
    article_->setFrameShape(QFrame::NoFrame);
    article_->setOpenLinks(false);
    article_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    article_->setLineWrapMode(QTextEdit::WidgetWidth);
    article_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    article_->document()->setDocumentMargin(articlePadding);
    article_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(article_, 1);
    setCentralWidget(content);

    connect(search_, &QLineEdit::textChanged, this, &HelpWindow::searchChanged);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (filling_) return;
        const auto selected = list_->selectedItems();
        selection_ =
            selected.isEmpty()
                ? std::nullopt
                : std::optional(allHelpTopics[std::size_t(selected.front()->data(Qt::UserRole).toInt())]);
        showArticle();
    });
    connect(article_, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { openWebLink(url); });

    fillList();
    showArticle();
}

HelpWindow::~HelpWindow() = default;

QString HelpWindow::search() const {
    return search_->text();
}

std::vector<HelpTopic> HelpWindow::listedTopics() const {
    std::vector<HelpTopic> topics;
    for (int row = 0; row < list_->count(); ++row)
        topics.push_back(allHelpTopics[std::size_t(list_->item(row)->data(Qt::UserRole).toInt())]);
    return topics;
}

QString HelpWindow::articleHtml(HelpTopic topic, bool dark) {
    QString html =
        QStringLiteral("<html><body style='color:%1;'>").arg(colorName(ThemeRole::primaryText, dark));
    html += QStringLiteral(
                "<table cellspacing='0' cellpadding='0' style='margin-bottom:16px;'><tr>"
                "<td valign='middle' style='padding-right:12px;'><img src='help:heading' width='%1' "
                "height='%1'></td><td valign='middle' style='font-size:26px; font-weight:bold;'>%2</td>"
                "</tr></table>")
                .arg(headingSymbol)
                .arg(title(topic).toHtmlEscaped());
    for (const HelpBlock& block : helpArticle(topic))
        html += blockHtml(block, dark);
    html += QStringLiteral("<hr style='margin-top:8px;'>");
    html +=
        QStringLiteral(
            "<p style='font-size:12px;'><span style='color:%1;'>%2</span>&nbsp;&nbsp;<a href='%3'>%4</a></p>")
            .arg(colorName(ThemeRole::secondaryText, dark), tr("Still have a question?").toHtmlEscaped(),
                 supportMailURL().toString(QUrl::FullyEncoded).toHtmlEscaped(),
                 tr("Contact Support").toHtmlEscaped());
    return html + QStringLiteral("</body></html>");
}

void HelpWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && article_) {
        // A widget with a style sheet keeps the palette it was polished with: polished again, its
        // rows take the new appearance's colours.
        list_->setStyleSheet(list_->styleSheet());
        fillList();
        showArticle();
    }
}

void HelpWindow::searchChanged() {
    selection_ = selectionAfterSearch(selection_, search_->text());
    fillList();
    showArticle();
}

void HelpWindow::fillList() {
    filling_ = true;
    list_->clear();
    const QColor accent = appAccentColor(palette());
    for (HelpTopic topic : matchingTopics(search_->text())) {
        // The selected row's symbol is drawn as its title is, on the selection's colour.
        QIcon icon(symbolPixmap(symbol(topic), 16, accent));
        icon.addPixmap(symbolPixmap(symbol(topic), 16, palette().color(QPalette::HighlightedText)),
                       QIcon::Selected);
        auto* item = new QListWidgetItem(icon, title(topic), list_);
        item->setData(Qt::UserRole, int(topic));
        if (selection_ == topic) item->setSelected(true);
        if (selection_ == topic) list_->setCurrentItem(item);
    }
    filling_ = false;
}

void HelpWindow::showArticle() {
    // A search that lists nothing keeps the article of the selection on screen.
    if (!selection_) {
        article_->clear();
        return;
    }
    article_->setHtml(articleHtml(*selection_, themeIsDark(palette())));
}

} // namespace nembor
