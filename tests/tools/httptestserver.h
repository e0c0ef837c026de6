// The loopback HTTP(S) test server (http_test_server.py beside this file, run
// with Debian's python3) driven from a test program: started on ports the
// system picks, told its answers per path, asked for its request log, and
// stopped with its owner.
#ifndef HTTPTESTSERVER_H
#define HTTPTESTSERVER_H

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Not thread-safe: one test thread drives it. Every call that asks the server
// something waits for its answer (at most 10 s each).
class HttpTestServer
{
public:
    HttpTestServer() = default;
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    // Starts the server with its command-line options ("--root", "--listeners",
    // "--https") and waits until it listens; false when it did not come up.
    bool start(const QStringList &arguments = {});
    bool isRunning() const;
    // Ends the server (it quits when its input closes); the destructor does it too.
    void stop();

    // One control command (see the server's help); its answer, empty on failure.
    QJsonObject command(const QJsonObject &cmd);
    // Sets the answer of `path`; a failure is reported to the running test.
    bool route(const QString &path, QJsonObject answer);

    // Addresses on 127.0.0.1: plain listener `listener`, or the HTTPS one.
    QString url(const QString &path, int listener = 0) const;
    QString httpsUrl(const QString &path) const;
    // The PEM file of the HTTPS listener's self-signed certificate.
    QString certificate() const;

    // An address on 127.0.0.1 whose port was just free and is closed now:
    // connections to it are refused.
    static QString refusingUrl(const QString &path = QString());

    QJsonArray log();
    QJsonObject stats();
    // Logged requests of `method` ("" for any) for `path` (without query; "" for any).
    QList<QJsonObject> requests(const QString &method = QString(), const QString &path = QString());
    int count(const QString &method, const QString &path = QString());

private:
    QJsonObject readLine();

    QProcess m_process;
    QJsonObject m_info;
};

#endif // HTTPTESTSERVER_H
