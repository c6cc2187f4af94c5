#pragma once

// The review window's content: the form (five stars, the name to show, the text with its counter,
// the privacy note, the help link, the failure of the last send, Cancel and Send) while writing or
// sending, and the thank-you once a review was sent. Everything shown comes from the review model,
// so Send is refused until the review can be sent and stays refused while one is on its way.
// Also the review command of the application menu and the review row of the General page.
//
// Threads: main thread only.

#include "settings-kit/RZGroup.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QUrl;

namespace nembor {

class Reviews;

// Five star buttons for the values 1 to 5, announced as "1 star", "2 stars", ...
class StarPicker : public QWidget {
    Q_OBJECT
public:
    explicit StarPicker(QWidget* parent = nullptr);
    int rating() const { return rating_; }
    void setRating(int rating);
    QAbstractButton* star(int value) const;

Q_SIGNALS:
    void picked(int rating);

private:
    void paintStars();
    int rating_ = 0;
    std::vector<QAbstractButton*> stars_;
};

class ReviewView : public QWidget {
    Q_OBJECT
public:
    ReviewView(Reviews& reviews, QString siteName, std::function<void()> close,
               std::function<void(const QUrl&)> openLink, QWidget* parent = nullptr);

    // "12 of at least 20" below 20 characters, "25 of 800" from 20 on.
    static QString counterText(int count);

    StarPicker* stars() const { return stars_; }
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* textEditor() const { return text_; }
    QLabel* counter() const { return counter_; }
    QLabel* failure() const { return failure_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }
    QLabel* thanksMessage() const { return thanks_; }
    bool showsThanks() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeForm(const QString& siteName, std::function<void(const QUrl&)> openLink);
    QWidget* makeThanks();
    void refresh();
    void send();

    Reviews& reviews_;
    QString siteName_;
    std::function<void()> close_;
    QStackedLayout* pages_;
    StarPicker* stars_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* failure_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    QLabel* thanks_ = nullptr;
    QPushButton* done_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* thanksPage_ = nullptr;
};

// The review window: "Write a Review", closable, not resizable, sized to the view; closing only
// hides it, so a half-written review stays for the rest of the run.
QWidget* makeReviewWindow(Reviews& reviews, const QString& siteName,
                          std::function<void(const QUrl&)> openLink);

// The menu command: shown only while reviews are available; "Review Sent" and disabled once sent.
QString reviewCommandTitle(const Reviews& reviews);
bool reviewCommandEnabled(const Reviews& reviews);

// The General page's review group (shown only while reviews are available).
class ReviewSettingsSection : public RZGroup {
    Q_OBJECT
public:
    ReviewSettingsSection(Reviews& reviews, QString siteName, std::function<void()> showReviewWindow,
                          QWidget* parent = nullptr);
    QPushButton* button() const { return button_; }

private:
    void refresh();
    Reviews& reviews_;
    QString siteName_;
    class RZRow* row_;
    QPushButton* button_;
};

} // namespace nembor
