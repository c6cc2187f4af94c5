#include "services/Reviews.h"

#include "platform/core/AppEnvironment.h"
#include "platform/core/SettingsKeys.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace nembor {

Q_LOGGING_CATEGORY(lcReviews, "nembor.services.reviews")

namespace {

const QString kReviewSent = QString::fromLatin1(SettingsKey::reviewSent);

// The first `count` user-perceived characters of a text.
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
        ++taken;
    }
    return text.left(end);
}

} // namespace

namespace ReviewSubmission {

QString rawValue(Field field) {
    switch (field) {
    case Field::rating:
        return QStringLiteral("rating");
    case Field::name:
        return QStringLiteral("name");
    case Field::text:
        return QStringLiteral("text");
    case Field::other:
        return QStringLiteral("other");
    }
    return {};
}

std::optional<Field> fieldFromRaw(const QString& raw) {
    for (Field field : {Field::rating, Field::name, Field::text, Field::other})
        if (rawValue(field) == raw) return field;
    return std::nullopt;
}

} // namespace ReviewSubmission

using ReviewSubmission::Field;
using ReviewSubmission::Outcome;

Reviews::Reviews(SettingsStore& defaults, ServiceContext context, Transport transport,
                 InstallCount& installCount, std::optional<QUrl> endpoint, QObject* parent)
    : QObject(parent), defaults_(defaults), context_(std::move(context)), transport_(std::move(transport)),
      installCount_(installCount), endpoint_(std::move(endpoint)) {
    connect(&defaults_, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == kReviewSent) Q_EMIT reviewSentChanged();
    });
}

Reviews& Reviews::shared() {
    static Reviews* instance = [] {
        const ServiceContext& context = ServiceContext::standard();
        return new Reviews(SettingsStore::shared(), context, defaultTransport(context.transport),
                           InstallCount::shared(), context.endpoint(QStringLiteral("/api/v1/reviews")),
                           QCoreApplication::instance());
    }();
    return *instance;
}

Reviews::Transport Reviews::defaultTransport(std::shared_ptr<HttpTransport> transport) {
    return [transport](const HttpRequest& request, std::function<void(std::optional<Answer>)> done) {
        HttpCallbacks callbacks;
        callbacks.onFinished = [done = std::move(done)](HttpResult result) {
            if (!result) return done(std::nullopt);
            done(Answer{result->status, result->body});
        };
        transport->send(request, std::move(callbacks));
    };
}

bool Reviews::reviewSent() const {
    return defaults_.boolValue(kReviewSent).value_or(false);
}

void Reviews::setReviewSent(bool sent) {
    const bool before = reviewSent();
    defaults_.setBool(kReviewSent, sent);
    if (before == reviewSent() && before != sent) Q_EMIT reviewSentChanged();
}

void Reviews::setRating(int rating) {
    if (rating_ == rating) return;
    rating_ = rating;
    Q_EMIT ratingChanged();
}

void Reviews::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    Q_EMIT nameChanged();
}

void Reviews::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    Q_EMIT textChanged();
}

void Reviews::setState(const State& state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT stateChanged();
}

void Reviews::setFailure(std::optional<Outcome> failure) {
    if (failure_ == failure) return;
    failure_ = failure;
    Q_EMIT failureChanged();
}

qsizetype Reviews::codePoints(const QString& text) {
    qsizetype count = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) ++it;
        ++count;
    }
    return count;
}

QString Reviews::normalizedName(const QString& name) {
    QStringList pieces;
    QString piece;
    for (const QChar c : name) {
        if (c.isSpace()) {
            if (!piece.isEmpty()) pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty()) pieces.append(piece);
    return pieces.join(QLatin1Char(' '));
}

bool Reviews::hasForbiddenCharacter(const QString& text) {
    for (const char32_t code : text.toUcs4()) {
        if (code == U' ') continue;
        switch (QChar::category(code)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return true;
        default:
            break;
        }
    }
    return false;
}

std::optional<Field> Reviews::validate(int rating, const QString& name, const QString& text) {
    if (rating < 1 || rating > 5) return Field::rating;
    const QString normalized = normalizedName(name);
    const qsizetype nameLength = codePoints(normalized);
    if (nameLength < 2 || nameLength > 60) return Field::name;
    if (hasForbiddenCharacter(normalized)) return Field::name;
    const qsizetype textLength = codePoints(text.trimmed());
    if (textLength < 20 || textLength > 800) return Field::text;
    return std::nullopt;
}

int Reviews::textCount() const {
    return static_cast<int>(codePoints(text_.trimmed()));
}

bool Reviews::canSend() const {
    return !validate(rating_, name_, text_) && state_ == State::writing() && !reviewSent() && isAvailable();
}

void Reviews::refreshState() {
    if (state_.kind == State::Kind::thanked) return;
    if (reviewSent()) return setState(State::thanked(true));
    // A review on its way stays on its way; its answer decides what follows.
    if (state_.kind == State::Kind::writing) setState(State::writing());
}

QByteArray Reviews::requestBody() const {
    QString language = context_.preferredLanguage;
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (language.isEmpty()) language = QStringLiteral("en");
    QJsonObject body; // keys are kept sorted
    body.insert(QStringLiteral("install"), installCount_.installationID());
    body.insert(QStringLiteral("lang"), firstCharacters(language, 10));
    body.insert(QStringLiteral("name"), normalizedName(name_));
    body.insert(QStringLiteral("os"), firstCharacters(osVersionText(context_.system), 40));
    body.insert(QStringLiteral("platform"), systemName());
    body.insert(QStringLiteral("product"), QStringLiteral("nembor"));
    body.insert(QStringLiteral("rating"), rating_);
    body.insert(QStringLiteral("text"), text_.trimmed());
    body.insert(QStringLiteral("version"), firstCharacters(context_.appVersion, 20));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void Reviews::send(std::function<void()> done) {
    if (!done) done = [] {};
    if (!canSend() || !endpoint_) return done();
    setState(State::sending());
    setFailure(std::nullopt);
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.url = *endpoint_;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = requestBody();
    request.timeoutSeconds = context_.requestTimeoutSeconds;
    request.ephemeral = true;
    QPointer<Reviews> self(this);
    transport_(request, [self, done = std::move(done)](std::optional<Answer> answer) {
        if (self) {
            self->apply(answer ? outcome(answer->status, answer->body) : outcome(std::nullopt, {}));
        }
        done();
    });
}

void Reviews::apply(const Outcome& result) {
    if (result.kind == Outcome::Kind::sent || result.kind == Outcome::Kind::alreadySent) {
        setReviewSent(true);
        setRating(0);
        setName({});
        setText({});
        setState(State::thanked(result.kind == Outcome::Kind::alreadySent));
        return;
    }
    qCInfo(lcReviews) << "the review was not accepted:" << static_cast<int>(result.kind);
    setFailure(result);
    setState(State::writing());
}

Outcome Reviews::outcome(std::optional<int> status, const QByteArray& data) {
    if (!status) return Outcome::of(Outcome::Kind::tryLater);
    switch (*status) {
    case 201:
        return Outcome::of(Outcome::Kind::sent);
    case 400: {
        const QJsonDocument document = QJsonDocument::fromJson(data);
        const QJsonValue field =
            document.isObject() ? document.object().value(QLatin1String("field")) : QJsonValue();
        const auto known = field.isString() ? ReviewSubmission::fieldFromRaw(field.toString()) : std::nullopt;
        return Outcome::invalid(known.value_or(Field::other));
    }
    case 409:
        return Outcome::of(Outcome::Kind::alreadySent);
    case 429:
        return Outcome::of(Outcome::Kind::tooMany);
    default:
        return Outcome::of(Outcome::Kind::tryLater);
    }
}

QString Reviews::failureMessage(const Outcome& outcome) {
    if (outcome.kind == Outcome::Kind::invalid) {
        switch (outcome.field) {
        case Field::rating:
            //: Review window: the rating is missing
            return QCoreApplication::translate("Reviews", "Choose from one to five stars.");
        case Field::name:
            //: Review window: the name to show is not acceptable
            return QCoreApplication::translate("Reviews",
                                               "Enter the name to show, 2 to 60 characters on one line.");
        case Field::text:
            //: Review window: the review text is too short or too long
            return QCoreApplication::translate("Reviews", "Write 20 to 800 characters.");
        case Field::other:
            break;
        }
    }
    if (outcome.kind == Outcome::Kind::tooMany)
        //: Review window: the service refused more reviews for now
        return QCoreApplication::translate(
            "Reviews", "Too many reviews were sent from your network. Please try again later.");
    //: Review window: the review did not reach the service
    return QCoreApplication::translate(
        "Reviews", "The review could not be sent. Please check your connection and try again later.");
}

} // namespace nembor
