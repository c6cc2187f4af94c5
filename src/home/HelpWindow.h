#pragma once

// The application's manual: a sidebar of the help topics under a search field, and the article of
// the selected topic beside it as one read-only text view, so that text can be selected across
// paragraphs and copied. The sidebar always shows and keeps the width of its longest title. A new
// window starts at "Getting Started" with an empty search; the selection and the search stay
// while the window is only closed.
//
// Threads: main thread only.

#include "home/HelpTopic.h"

#include <QMainWindow>

#include <optional>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace nembor {

class HelpWindow : public QMainWindow {
    Q_OBJECT

public:
    // sidebarSizeMode: the sidebar icon size setting (see listSidebarWidth).
    explicit HelpWindow(int sidebarSizeMode = 2, QWidget* parent = nullptr);
    ~HelpWindow() override;

    std::optional<HelpTopic> selection() const { return selection_; }
    QString search() const;
    // The topics listed, in order.
    std::vector<HelpTopic> listedTopics() const;
    int sidebarWidth() const { return sidebarWidth_; }

    QLineEdit* searchField() const { return search_; }
    QListWidget* sidebar() const { return list_; }
    QTextBrowser* article() const { return article_; }

    // The article's HTML for a topic in the given appearance (images are the document's resources).
    static QString articleHtml(HelpTopic topic, bool dark);

protected:
    void changeEvent(QEvent* event) override;

private:
    void searchChanged();
    void fillList();
    void showArticle();

    int sidebarWidth_ = 160;
    std::optional<HelpTopic> selection_ = HelpTopic::gettingStarted;
    bool filling_ = false;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QTextBrowser* article_ = nullptr;
};

} // namespace nembor
