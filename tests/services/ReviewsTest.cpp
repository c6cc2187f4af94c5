#include "services/Reviews.h"
#include "services/ServiceTestSupport.h"

#include <gtest/gtest.h>

using namespace nembor;
using namespace nembor::test;
using ReviewSubmission::Field;
using ReviewSubmission::Outcome;

namespace {

const QString kText = QStringLiteral("Twenty code points!!"); // exactly 20

struct ReviewModel {
    explicit ReviewModel(QUrl base = QUrl("https://vendor.test"),
                         std::shared_ptr<HttpTransport> http = nullptr, QString language = "de",
                         double timeout = 20)
        : transport(http ? nullptr : std::make_shared<FakeTransport>()),
          test(base, http ? http : std::static_pointer_cast<HttpTransport>(transport)),
          configured(configure(test, language, timeout)),
          count(
              *settings.store, test.context, InstallCount::defaultTransport(test.context.transport),
              [] { return std::optional<QString>("machine"); }, true),
          reviews(*settings.store, test.context, Reviews::defaultTransport(test.context.transport), count,
                  test.context.endpoint("/api/v1/reviews")) {}

    void fill() {
        reviews.setRating(4);
        reviews.setName("  Ada   Lovelace ");
        reviews.setText("\n" + kText + "\n");
    }

    static bool configure(TestContext& test, const QString& language, double timeout) {
        test.context.preferredLanguage = language;
        test.context.requestTimeoutSeconds = timeout;
        return true;
    }

    TempSettings settings;
    std::shared_ptr<FakeTransport> transport;
    TestContext test;
    bool configured;
    InstallCount count;
    Reviews reviews;
};

TEST(Reviews, Validation) {
    struct Case {
        int rating;
        QString name;
        QString text;
        std::optional<Field> problem;
    };
    const QString zwj = QString(QChar(0x200D));
    const Case cases[] = {
        {0, "Ada", kText, Field::rating},
        {6, "Ada", kText, Field::rating},
        {5, "  A", kText, Field::name},
        {5, QString(61, 'a'), kText, Field::name},
        {5, QString(60, 'a'), kText, std::nullopt},
        {5, "Ada\tLovelace", kText, std::nullopt},
        {5, "Ada" + zwj + "Lovelace", kText, Field::name},
        {5, "Ada" + QString(QChar(0xE000)), kText, Field::name}, // private use
        {5, "Ada", "\n" + kText.left(19) + "\n", Field::text},
        {5, "Ada", QString(800, 'x'), std::nullopt},
        {5, "Ada", QString(801, 'x'), Field::text},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reviews::validate(c.rating, c.name, c.text), c.problem) << c.name.toStdString();
    EXPECT_EQ(Reviews::normalizedName(" Ada \n\t Lovelace  "), "Ada Lovelace");
}

TEST(Reviews, CounterCountsCodePoints) {
    ReviewModel m;
    m.reviews.setText(QString::fromUtf8(
        "  \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB \n")); // woman technologist: 3 code points
    EXPECT_EQ(m.reviews.textCount(), 3);
    m.reviews.setText(
        QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")); // 2 × 2
    EXPECT_EQ(m.reviews.textCount(), 4);
}

TEST(Reviews, AnswerMappingAndMessages) {
    struct Case {
        std::optional<int> status;
        QByteArray body;
        Outcome outcome;
    };
    const Case cases[] = {
        {std::nullopt, {}, Outcome::of(Outcome::Kind::tryLater)},
        {201, {}, Outcome::of(Outcome::Kind::sent)},
        {200, {}, Outcome::of(Outcome::Kind::tryLater)},
        {400, R"({"field":"name"})", Outcome::invalid(Field::name)},
        {400, R"({"field":"rating"})", Outcome::invalid(Field::rating)},
        {400, R"({"field":"colour"})", Outcome::invalid(Field::other)},
        {400, R"({"field":3})", Outcome::invalid(Field::other)},
        {400, {}, Outcome::invalid(Field::other)},
        {409, {}, Outcome::of(Outcome::Kind::alreadySent)},
        {429, {}, Outcome::of(Outcome::Kind::tooMany)},
        {503, {}, Outcome::of(Outcome::Kind::tryLater)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reviews::outcome(c.status, c.body), c.outcome) << c.status.value_or(-1);

    const QString connection =
        "The review could not be sent. Please check your connection and try again later.";
    EXPECT_EQ(Reviews::failureMessage(Outcome::invalid(Field::name)),
              "Enter the name to show, 2 to 60 characters on one line.");
    EXPECT_EQ(Reviews::failureMessage(Outcome::invalid(Field::rating)), "Choose from one to five stars.");
    EXPECT_EQ(Reviews::failureMessage(Outcome::invalid(Field::text)), "Write 20 to 800 characters.");
    EXPECT_EQ(Reviews::failureMessage(Outcome::of(Outcome::Kind::tooMany)),
              "Too many reviews were sent from your network. Please try again later.");
    EXPECT_EQ(Reviews::failureMessage(Outcome::invalid(Field::other)), connection);
    EXPECT_EQ(Reviews::failureMessage(Outcome::of(Outcome::Kind::tryLater)), connection);
}

TEST(Reviews, RequestAndBody) {
    ReviewModel m(QUrl("https://vendor.test"), nullptr, "pt_BR");
    m.fill();
    ASSERT_TRUE(m.reviews.canSend());
    m.reviews.send();
    ASSERT_EQ(m.transport->requests.size(), 1u);
    const HttpRequest& request = m.transport->requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, QUrl("https://vendor.test/api/v1/reviews"));
    EXPECT_EQ(request.headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.timeoutSeconds, 20);
    EXPECT_TRUE(request.ephemeral);
    EXPECT_EQ(
        request.body,
        "{\"install\":\"" + InstallCount::hashedInstallationID("nembor", "machine").toUtf8() +
            "\",\"lang\":\"pt-BR\",\"name\":\"Ada Lovelace\",\"os\":\"15.0\",\"platform\":\"linux\","
            "\"product\":\"nembor\",\"rating\":4,\"text\":\"Twenty code points!!\",\"version\":\"2.4.1\"}");

    ReviewModel english(QUrl("https://vendor.test"), nullptr, "");
    english.fill();
    EXPECT_TRUE(english.reviews.requestBody().contains("\"lang\":\"en\""));
}

TEST(Reviews, SendingOutcomes) {
    ReviewModel m;
    m.fill();
    m.reviews.send();
    EXPECT_EQ(m.reviews.state(), Reviews::State::sending());
    EXPECT_FALSE(m.reviews.canSend());
    m.transport->answer(200);
    EXPECT_EQ(m.reviews.state(), Reviews::State::writing());
    EXPECT_EQ(m.reviews.failure(), Outcome::of(Outcome::Kind::tryLater));
    EXPECT_EQ(m.reviews.rating(), 4);
    EXPECT_FALSE(m.reviews.reviewSent());

    m.reviews.send();
    EXPECT_FALSE(m.reviews.failure()); // cleared when the next send starts
    m.transport->answer(409);
    EXPECT_TRUE(m.reviews.reviewSent());
    EXPECT_EQ(m.settings.store->boolValue("reviewSent"), true);
    EXPECT_EQ(m.reviews.rating(), 0);
    EXPECT_TRUE(m.reviews.name().isEmpty());
    EXPECT_TRUE(m.reviews.text().isEmpty());
    EXPECT_EQ(m.reviews.state(), Reviews::State::thanked(true));
    m.reviews.refreshState();
    EXPECT_EQ(m.reviews.state(), Reviews::State::thanked(true));
}

TEST(Reviews, ReopeningTheWindowWhileSendingDoesNotAllowASecondReview) {
    ReviewModel m;
    m.fill();
    m.reviews.send();
    m.reviews.refreshState(); // the window opens again while the review is on its way
    EXPECT_EQ(m.reviews.state(), Reviews::State::sending());
    m.reviews.send();
    EXPECT_EQ(m.transport->requests.size(), 1u);
    m.transport->answer(201);
    EXPECT_EQ(m.reviews.state(), Reviews::State::thanked(false));

    ReviewModel sentBefore;
    sentBefore.settings.store->setBool("reviewSent", true);
    sentBefore.reviews.refreshState();
    EXPECT_EQ(sentBefore.reviews.state(), Reviews::State::thanked(true));
    sentBefore.fill();
    EXPECT_FALSE(sentBefore.reviews.canSend());
}

TEST(Reviews, OverTls) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    ReviewModel m(server.baseUrl(), server.transport());
    server.route("/api/v1/reviews", {400, R"({"field":"name"})"});
    m.fill();
    m.reviews.send();
    ASSERT_TRUE(waitFor([&] { return m.reviews.state() != Reviews::State::sending(); }));
    EXPECT_EQ(m.reviews.failure(), Outcome::invalid(Field::name));

    server.route("/api/v1/reviews", {201, {}});
    m.reviews.send();
    ASSERT_TRUE(waitFor([&] { return m.reviews.state() != Reviews::State::sending(); }));
    EXPECT_EQ(m.reviews.state(), Reviews::State::thanked(false));
    ASSERT_EQ(server.received().size(), 2u);
    const auto& request = server.received()[1];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/reviews");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_TRUE(request.body.startsWith("{\"install\":\""));
    EXPECT_TRUE(request.body.endsWith(",\"platform\":\"linux\",\"product\":\"nembor\",\"rating\":4,"
                                      "\"text\":\"Twenty code points!!\",\"version\":\"2.4.1\"}"));

    ReviewModel silent(server.baseUrl(), server.transport(), "de", 0.5);
    server.route("/api/v1/reviews", {TlsTestServer::Route{0, {}, true, -1}});
    Reviews& reviews = silent.reviews;
    silent.fill();
    reviews.send();
    ASSERT_TRUE(waitFor([&] { return reviews.state() != Reviews::State::sending(); }));
    EXPECT_EQ(reviews.failure(), Outcome::of(Outcome::Kind::tryLater));
}

} // namespace
