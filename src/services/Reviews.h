#pragma once

// The review model: the one review an installation may publish (a rating of one to five stars,
// a name to show and a text). It holds the entered review, checks it, sends it with the
// anonymous installation identifier, maps the service's answer to an outcome and remembers in
// the settings that this installation has sent its review.
//
// Threads: main thread only; the request is awaited on the event loop.

#include "platform/core/SettingsStore.h"
#include "services/InstallCount.h"
#include "services/ServiceContext.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace nembor {

namespace ReviewSubmission {

enum class Field { rating, name, text, other };
QString rawValue(Field field);
std::optional<Field> fieldFromRaw(const QString& raw);

struct Outcome {
    enum class Kind { invalid, sent, alreadySent, tooMany, tryLater };
    Kind kind = Kind::tryLater;
    Field field = Field::other; // invalid only

    static Outcome invalid(Field field) { return {Kind::invalid, field}; }
    static Outcome of(Kind kind) { return {kind, Field::other}; }
    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.kind == b.kind && (a.kind != Kind::invalid || a.field == b.field);
    }
};

} // namespace ReviewSubmission

class Reviews : public QObject {
    Q_OBJECT

public:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    // Sends the review; answers nothing when no HTTP answer came.
    using Transport = std::function<void(const HttpRequest&, std::function<void(std::optional<Answer>)>)>;

    struct State {
        enum class Kind { thanked, writing, sending };
        Kind kind = Kind::writing;
        bool alreadySent = false; // thanked only

        static State thanked(bool alreadySent) { return {Kind::thanked, alreadySent}; }
        static State writing() { return {Kind::writing, false}; }
        static State sending() { return {Kind::sending, false}; }
        friend bool operator==(const State& a, const State& b) {
            return a.kind == b.kind && (a.kind != Kind::thanked || a.alreadySent == b.alreadySent);
        }
    };

    Reviews(SettingsStore& defaults, ServiceContext context, Transport transport, InstallCount& installCount,
            std::optional<QUrl> endpoint, QObject* parent = nullptr);

    static Reviews& shared();
    static Transport defaultTransport(std::shared_ptr<HttpTransport> transport);

    bool isAvailable() const { return endpoint_.has_value(); }
    bool reviewSent() const;
    void setReviewSent(bool sent);

    int rating() const { return rating_; }
    const QString& name() const { return name_; }
    const QString& text() const { return text_; }
    const State& state() const { return state_; }
    const std::optional<ReviewSubmission::Outcome>& failure() const { return failure_; }
    void setRating(int rating);
    void setName(const QString& name);
    void setText(const QString& text);

    // Before the review window shows: a sent review shows the thank-you. A review on its way is
    // left as it is, so reopening the window cannot send it a second time.
    void refreshState();
    static std::optional<ReviewSubmission::Field> validate(int rating, const QString& name,
                                                           const QString& text);
    bool canSend() const;
    int textCount() const;
    void send(std::function<void()> done = {});

    static ReviewSubmission::Outcome outcome(std::optional<int> status, const QByteArray& data);
    static QString failureMessage(const ReviewSubmission::Outcome& outcome);
    static QString normalizedName(const QString& name);
    static bool hasForbiddenCharacter(const QString& text);
    static qsizetype codePoints(const QString& text);
    // The request body for an entered review.
    QByteArray requestBody() const;

Q_SIGNALS:
    void ratingChanged();
    void nameChanged();
    void textChanged();
    void stateChanged();
    void failureChanged();
    void reviewSentChanged();

private:
    void setState(const State& state);
    void setFailure(std::optional<ReviewSubmission::Outcome> failure);
    void apply(const ReviewSubmission::Outcome& outcome);

    SettingsStore& defaults_;
    ServiceContext context_;
    Transport transport_;
    InstallCount& installCount_;
    std::optional<QUrl> endpoint_;
    int rating_ = 0;
    QString name_;
    QString text_;
    State state_;
    std::optional<ReviewSubmission::Outcome> failure_;
};

} // namespace nembor
