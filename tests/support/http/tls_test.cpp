#include "httpenginetest.h"

#include "support/http/asihttprequest.h"

#include <QFile>
#include <QTemporaryDir>
#include <httplib.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A self-signed certificate for 127.0.0.1 (valid until 2126) and its key, for tests only.
constexpr char certificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUZeAFtgzDIshpVv8JT5cAUd/VyakwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwNjExMTkzNloYDzIxMjYxMTEy
MTExOTM2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATQQ7q/QVn/a99l2rivNRQUApV8yJ/3ChxmKsNhkOYZs6eJdsYIIpNP
E6Kmfm+N5TMzETfAs8/AlcczQrGUewzso2QwYjAdBgNVHQ4EFgQUQHaXlsOIh/kz
guUy1pbfY2/JYqIwHwYDVR0jBBgwFoAUQHaXlsOIh/kzguUy1pbfY2/JYqIwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IDhkOgizHmHwvV4g49p69+RSzdGT60tW5A9EEBTtO8mKAiEAoPaHmmVFnkmEUspT
D4ugv9qr3YfUZ4ZFo2o5vmawrr8=
-----END CERTIFICATE-----
)";
constexpr char privateKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgV41z7y/C0LVVnzF1
RdkesdrHzEK+MR+8dUGFMBjzkhahRANCAATQQ7q/QVn/a99l2rivNRQUApV8yJ/3
ChxmKsNhkOYZs6eJdsYIIpNPE6Kmfm+N5TMzETfAs8/AlcczQrGUewzs
-----END PRIVATE KEY-----
)";

QString writeFile(const QTemporaryDir &dir, const QString &name, const char *contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

} // namespace

// https through libcurl's TLS, against a loopback server with a self-signed certificate.
class TLSTest : public HTTPEngineTest {
protected:
    void SetUp() override
    {
        HTTPEngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<httplib::SSLServer>(
            writeFile(dir, u"cert.pem"_s, certificate).toLocal8Bit().constData(),
            writeFile(dir, u"key.pem"_s, privateKey).toLocal8Bit().constData());
        ASSERT_TRUE(server->is_valid());
        server->Get("/", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("secure", "text/plain");
        });
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running())
            std::this_thread::yield();
    }
    void TearDown() override
    {
        HTTPConnectionPool::sharedPool().closeIdleConnections();
        server->stop();
        thread.join();
    }

    std::unique_ptr<ASIHTTPRequest> fetch(bool validate)
    {
        auto request = ASIHTTPRequest::requestWithURL(QUrl(u"https://127.0.0.1:%1/"_s.arg(port)));
        request->setValidatesSecureCertificate(validate);
        request->startSynchronous();
        return request;
    }

    QTemporaryDir dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
};

TEST_F(TLSTest, selfSignedCertificateIsRefusedUnlessValidationIsOff)
{
    auto checked = fetch(true);
    ASSERT_TRUE(checked->error());
    EXPECT_EQ(checked->error()->code, 1);
    EXPECT_EQ(
        checked->error()->localizedDescription,
        u"A connection failure occurred: SSL problem (possibly a bad/expired/self-signed certificate)"_s);

    auto unchecked = fetch(false);
    EXPECT_FALSE(unchecked->error());
    EXPECT_EQ(unchecked->responseString(), u"secure"_s);

    EXPECT_TRUE(fetch(true)->error()) << "the unchecked connection is not reused for a checked request";
}
