// Network slots against a loopback HTTP server that records every request.
#include "launcher_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

QList<QJsonObject> requestsTo(const HttpServer &server, const QString &path)
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : server.requests()) {
        if (r.value("path").toString() == path)
            out << r;
    }
    return out;
}

QByteArray body(const QJsonObject &request)
{
    return QByteArray::fromBase64(request.value("body").toString().toLatin1());
}

// A small JPEG (it holds zero bytes and line ends, which must pass unchanged).
QByteArray photo()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

TEST(LauncherNetwork, CheckPostAndFeedback)
{
    HttpServer server;
    ASSERT_TRUE(server.isValid());
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    const QByteArray jpeg = photo();
    ASSERT_TRUE(jpeg.contains('\0'));
    run.writeFile("photo.jpg", jpeg);
    run.addPage("network.htm");
    run.setParams({{"server", server.url()},
                   {"closed", HttpTestServer::refusingUrl()},
                   {"photo", run.path("photo.jpg")},
                   {"feedbackData", QStringLiteral("name=Иван&flag&x=1=2")}});
    // A refused connection must answer at once: with this limit a wait for it would be killed.
    run.setEnv("LAUNCHER_NET_TIMEOUT_MS", "600000");
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    EXPECT_EQ(text(f, "checkOk"), "OK");
    EXPECT_EQ(text(f, "checkMissing"), "ERR");
    EXPECT_EQ(text(f, "checkClosed"), "ERR");
    ASSERT_EQ(requestsTo(server, "/ok").size(), 1);
    EXPECT_EQ(requestsTo(server, "/ok").first().value("method").toString(), "HEAD");

    // Form posts: the body as given (cut at a NUL), the answer decoded as UTF-8.
    EXPECT_EQ(text(f, "postCyrillic"), QStringLiteral("Привет, мир: ёЁ"));
    EXPECT_EQ(text(f, "postEmpty"), "");
    EXPECT_EQ(text(f, "postMissing"), "not here");
    EXPECT_EQ(text(f, "postClosed"), "ERR");
    const QList<QJsonObject> posts = requestsTo(server, "/cyrillic");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().value("method").toString(), "POST");
    EXPECT_EQ(body(posts.first()), "a=1&b=%D0%9F");
    EXPECT_EQ(posts.first().value("headers").toObject().value("content-type").toString(),
              "application/x-www-form-urlencoded");
    ASSERT_EQ(requestsTo(server, "/empty").size(), 1);
    EXPECT_EQ(body(requestsTo(server, "/empty").first()), "kept=1");

    // Multipart feedback: "\n" line ends, Latin-1 texts ("?" beyond), the photo byte for byte.
    EXPECT_EQ(text(f, "feedback"), "thanks");
    EXPECT_EQ(text(f, "feedbackEmptyData"), "thanks");
    const QList<QJsonObject> feedback = requestsTo(server, "/feedback");
    ASSERT_EQ(feedback.size(), 2);
    EXPECT_EQ(feedback[0].value("headers").toObject().value("content-type").toString(),
              "multipart/form-data; boundary=----WebKitFormBoundaryhfKAtuHulHim9uqT");
    const QByteArray boundary = "------WebKitFormBoundaryhfKAtuHulHim9uqT\n";
    const QByteArray attachment = boundary + "Content-Disposition: form-data; name=\"attachment\"; filename=\""
                                  + run.path("photo.jpg").toUtf8() + "\"\nContent-Type: image/jpeg\n\n" + jpeg
                                  + "\n------WebKitFormBoundaryhfKAtuHulHim9uqT--\n";
    EXPECT_EQ(body(feedback[0]),
              boundary + "Content-Disposition: form-data; name=\"name\"\n\n????\n"
                  + boundary + "Content-Disposition: form-data; name=\"flag\"\n\n\n"
                  + boundary + "Content-Disposition: form-data; name=\"x\"\n\n1\n" + attachment);
    EXPECT_EQ(body(feedback[1]), boundary + "Content-Disposition: form-data; name=\"\"\n\n\n" + attachment);

    EXPECT_EQ(text(f, "feedbackMissingFile"), "ERR: CAN NOT OPEN FILE");
    EXPECT_TRUE(requestsTo(server, "/feedback-missing").isEmpty());
    EXPECT_EQ(f.value("downloaded").toArray(), QJsonArray());
}

TEST(LauncherNetwork, SilentServerAnswersAtTimeLimit)
{
    HttpServer server;
    ASSERT_TRUE(server.isValid());
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    run.addPage("network.htm");
    run.setParams({{"server", server.url()}, {"silent", true}});
    run.setEnv("LAUNCHER_NET_TIMEOUT_MS", "1000");
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    // Both requests reached the server, which never answered.
    EXPECT_EQ(requestsTo(server, "/silent").size(), 2);
    for (const char *key : {"checkSilent", "postSilent"}) {
        const QJsonObject call = f.value(QLatin1String(key)).toObject();
        EXPECT_EQ(call.value("answer").toString(), "ERR") << key;
        // The answer came from the time limit, not from a failure of its own.
        EXPECT_GE(call.value("ms").toInt(), 900) << key;
    }
}
