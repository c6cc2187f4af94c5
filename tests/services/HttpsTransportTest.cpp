#include "services/ServiceTestSupport.h"

#include <gtest/gtest.h>

using namespace nembor;
using namespace nembor::test;

namespace {

// Sends one request and waits for its end.
HttpResult sendAndWait(HttpTransport& transport, HttpRequest request) {
    std::optional<HttpResult> result;
    HttpCallbacks callbacks;
    callbacks.onFinished = [&](HttpResult r) { result = std::move(r); };
    auto call = transport.send(request, std::move(callbacks));
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result.value_or(std::unexpected(NetworkError{NetworkError::Kind::cancelled, "no end"}));
}

class HttpsTransportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TestCertificates certificates{dir.path()};
    TlsTestServer server{certificates};
};

TEST_F(HttpsTransportTest, SendsExactlyWhatIsAskedAndReturnsEveryStatus) {
    server.route("/echo", {418, "teapot"});
    HttpRequest request;
    request.method = "POST";
    request.url = server.baseUrl().resolved(QUrl("/echo"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"a":"é"})";
    request.ephemeral = true;
    const HttpResult result = sendAndWait(*server.transport(), request);
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->status, 418);
    EXPECT_EQ(result->body, "teapot");
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].method, "POST");
    EXPECT_EQ(server.received()[0].body, R"({"a":"é"})");
    EXPECT_EQ(server.received()[0].headers.value("content-type"), "application/json");
}

TEST_F(HttpsTransportTest, ServerThatNeverAnswersTimesOut) {
    server.route("/silent", {0, {}, true, -1});
    HttpRequest request;
    request.url = server.baseUrl().resolved(QUrl("/silent"));
    request.timeoutSeconds = 0.3;
    const HttpResult result = sendAndWait(*server.transport(), request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, NetworkError::Kind::timeout);
}

TEST_F(HttpsTransportTest, RefusesWhatIsNotTrustedOrNotTheVendors) {
    HttpRequest request;
    request.url = server.baseUrl().resolved(QUrl("/any"));

    // The system's certificates do not include the test CA.
    HttpsTransport systemTrust;
    const HttpResult untrusted = sendAndWait(systemTrust, request);
    ASSERT_FALSE(untrusted);
    EXPECT_TRUE(server.received().empty());

    // The vendor's transport asks no other host, and nothing over plain http.
    const int connectionsBefore = server.connections();
    const HttpResult foreign = sendAndWait(*ServiceContext::standard().transport, request);
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().kind, NetworkError::Kind::refused);
    HttpRequest plain;
    plain.url = QUrl(QStringLiteral("http://%1/api/v1/installs").arg(kVendorHost));
    const HttpResult clear = sendAndWait(*ServiceContext::standard().transport, plain);
    ASSERT_FALSE(clear);
    EXPECT_EQ(clear.error().kind, NetworkError::Kind::refused);
    EXPECT_EQ(server.connections(), connectionsBefore);
    EXPECT_EQ(ServiceContext::standard().baseUrl.host(), kVendorHost);
    EXPECT_EQ(ServiceContext::standard().baseUrl.scheme(), "https");
}

} // namespace
