// The loopback HTTP(S) test server (tests/tools/http_test_server.py, run with
// Debian's python3) driven from C++, and an event-loop wait for tests.
#ifndef HTTP_TEST_HELPERS_H
#define HTTP_TEST_HELPERS_H

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace httptest {

// Runs the event loop until `done` holds or `ms` pass; answers `done()`.
bool waitUntil(const std::function<bool()> &done, int ms = 10000);

class TestHttpServer
{
public:
    ~TestHttpServer();

    bool start(const QStringList &arguments);
    QJsonObject command(const QJsonObject &cmd);
    void route(const QString &path, QJsonObject answer);

    QString url(const QString &path, int listener = 0) const;
    QString httpsUrl(const QString &path) const;
    QString certificate() const;

    QJsonArray log();
    QJsonObject stats();

    // Requests of `method` for `path` ("" for every path) so far.
    QList<QJsonObject> requests(const QString &method, const QString &path = QString());
    int count(const QString &method, const QString &path = QString());

private:
    QJsonObject readLine();

    QProcess m_process;
    QJsonObject m_info;
};

} // namespace httptest

#endif // HTTP_TEST_HELPERS_H
