#include "window-kit/DocumentWindows.h"

#include "model/ProjectLibrary.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "window-kit/ActionRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nembor {

QString documentWindowKey(const QString& path) {
    const QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
    const QString canonical = QFileInfo(cleaned).canonicalFilePath();
    return canonical.isEmpty() ? cleaned : canonical;
}

void bringDocumentWindowForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

QRectF defaultDocumentWindowFrame(const QRectF& visible) {
    const double width = std::min(0.92 * visible.width(), 1280.0);
    const double height = std::min(0.92 * visible.height(), 820.0);
    return {visible.center().x() - width / 2, visible.center().y() - height / 2, width, height};
}

QWidget* documentStatePage(QWidget* parent, const QString& symbol, const QString& title, const QString& text,
                           const QString& busyName, std::function<void()> cancel) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    if (!busyName.isEmpty()) {
        auto* busy = new QProgressBar(page);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(160);
        busy->setAccessibleName(busyName);
        column->addWidget(busy, 0, Qt::AlignHCenter);
    }
    if (!symbol.isEmpty()) {
        auto* picture = new QLabel(page);
        picture->setPixmap(symbolPixmap(symbol, 40, themeColor(ThemeRole::secondaryText, page->palette())));
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    if (!title.isEmpty()) {
        auto* headline = new QLabel(title, page);
        headline->setObjectName(QStringLiteral("stateTitle"));
        QFont large = headline->font();
        if (large.pointSizeF() > 0)
            large.setPointSizeF(large.pointSizeF() * 1.3);
        else
            large.setPixelSize(int(std::lround(large.pixelSize() * 1.3)));
        large.setWeight(QFont::DemiBold);
        headline->setFont(large);
        column->addWidget(headline, 0, Qt::AlignHCenter);
    }
    if (!text.isEmpty()) {
        auto* message = new QLabel(text, page);
        message->setObjectName(QStringLiteral("stateMessage"));
        message->setTextFormat(Qt::PlainText); // the failure quotes the package's name
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignHCenter);
        message->setMaximumWidth(520);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette secondary = message->palette();
        secondary.setColor(QPalette::WindowText, themeColor(ThemeRole::secondaryText, page->palette()));
        message->setPalette(secondary);
        // A row of its own, unaligned: an aligned item keeps its one-line size hint, which cuts a
        // wrapped text short. The row gives it the width there is up to its largest, centred, and
        // asks its height at that width, so every line of the text shows.
        auto* row = new QHBoxLayout;
        row->addWidget(message);
        column->addLayout(row);
    }
    if (cancel) {
        //: Stops opening a project or guide and closes its window
        auto* button = new QPushButton(QCoreApplication::translate("DocumentWindows", "Cancel"), page);
        button->setObjectName(QStringLiteral("cancelOpening"));
        QObject::connect(button, &QPushButton::clicked, page, std::move(cancel));
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(escape, &QShortcut::activated, button, &QPushButton::click);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

void declareActionOnce(const QString& id, const QString& text, const QList<QKeySequence>& shortcuts) {
    ActionRegistry& actions = ActionRegistry::shared();
    if (!actions.action(id)) actions.declare(id, text, shortcuts);
}

void loadDocument(QObject* context, const QString& url, std::shared_ptr<std::atomic<bool>> cancelled,
                  std::function<void()> downloading, std::function<QString(const QString& url)> read,
                  std::function<void(const QString& failure, bool downloaded)> done) {
    QPointer<QObject> guard(context);
    // Runs `work` on the main thread, unless the load was cancelled or its context is gone.
    const auto onMain = [guard, cancelled](std::function<void()> work) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, cancelled, work = std::move(work)] {
                if (guard && !cancelled->load()) work();
            },
            Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start([url, cancelled, downloading = std::move(downloading),
                                          read = std::move(read), done = std::move(done), onMain] {
        bool downloaded = false;
        auto present = ProjectLibrary::ensureDownloaded(url, [&downloaded, &downloading, &onMain] {
            downloaded = true;
            if (downloading) onMain(downloading);
        });
        if (cancelled->load()) return;
        const QString failure = present ? read(url) : present.error().message;
        onMain([done, failure, downloaded] { done(failure, downloaded); });
    });
}

} // namespace nembor
