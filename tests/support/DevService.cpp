#include "support/DevService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <stdexcept>

#include "platform/Clock.h"
#include "support/TestSupport.h"

DevService::DevService() : m_http(std::make_unique<HttpClient>(Clock::system())) {
    m_process.setProgram(QStringLiteral(ORMIL_DEVSERVICE_PATH));
    m_process.setArguments({"--port", "0"});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(20000))
        throw std::runtime_error("the stand-in service did not start");
    static const QRegularExpression listening(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Reads output in waits of 500 ms for up to 20 s in all, adding to one buffer because the
    // listening line may arrive split across reads; it stops early once the process has ended and
    // nothing is left to read.
    while (m_port == 0 && timer.elapsed() < 20000) {
        if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running) break;
        out += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) m_port = match.captured(1).toInt();
    }
    if (m_port == 0) throw std::runtime_error("the stand-in service did not say its port");
    // A printed port does not yet show that requests are served, so an in-flight query is retried
    // through waitUntil until it returns without throwing.
    const bool answers = testsupport::waitUntil([&] {
        try {
            control("GET", "/__control/in-flight");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
    if (!answers) throw std::runtime_error("the stand-in service does not answer");
}

DevService::~DevService() {
    // Terminates first and kills only after 20 s, with a bounded wait after the kill so the
    // destructor cannot block for long.
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DevService::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void DevService::exportBases() const {
    const QByteArray base = baseUrl().toUtf8();
    qputenv("ORMIL_API_BASE", base);
    qputenv("ORMIL_AUTH_BASE", base);
    qputenv("ORMIL_UPDATE_BASE", base);
}

QJsonObject DevService::control(const QByteArray& method, const QString& path,
                                const QJsonObject& body) const {
    HttpRequest request;
    request.method = method;
    request.url = url(path);
    request.timeout = 20;
    // Only non-GET requests carry the JSON body and content type; a GET ignores the body argument.
    if (method != "GET") {
        request.headers.set("Content-Type", "application/json");
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    HttpResponse response;
    try {
        response = m_http->send(request);
    } catch (const HttpError& error) {
        // Said with what became of the stand-in: a request it dropped is
        // told apart from one it never got because it had ended.
        throw std::runtime_error(QStringLiteral("test control %1 %2: %3; %4")
                                     .arg(QString::fromLatin1(method), path,
                                          QString::fromUtf8(error.what()), standInState())
                                     .toStdString());
    }
    m_sinceAnswer.start();
    if (response.status != 200)
        throw std::runtime_error(QStringLiteral("test control %1 answered %2: %3")
                                     .arg(path)
                                     .arg(response.status)
                                     .arg(QString::fromUtf8(response.body))
                                     .toStdString());
    // A body that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(response.body).object();
}

QString DevService::standInState() const {
    const QString since =
        m_sinceAnswer.isValid()
            ? QStringLiteral("; its last answer to test control came %1 ms before")
                  .arg(m_sinceAnswer.elapsed())
            : QString();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(1000))
        return QStringLiteral("the stand-in (process %1) still runs").arg(m_process.processId()) +
               since;
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("the stand-in had been killed (signal %1)").arg(m_process.exitCode()) +
               since;
    // It ends by itself only on a termination signal, with status 0.
    return QStringLiteral("the stand-in had ended with status %1").arg(m_process.exitCode()) +
           since;
}

void DevService::queue(const QString& path, const Answer& answer) {
    // The field names are those the queue control path reads; a JSON answer is sent in place of
    // the raw body.
    QJsonObject body{{"path", path},
                     {"status", answer.status},
                     {"delay_ms", answer.delayMs},
                     {"drop", answer.drop},
                     {"count", answer.count}};
    if (!answer.method.isEmpty()) body["method"] = QString::fromLatin1(answer.method);
    if (answer.json)
        body["json"] = *answer.json;
    else
        body["body"] = QString::fromUtf8(answer.body);
    // Headers go as one JSON object keyed by name, so a repeated name keeps only its last value.
    QJsonObject headers;
    for (const auto& [name, value] : answer.headers)
        headers[QString::fromLatin1(name)] = QString::fromUtf8(value);
    body["headers"] = headers;
    control("POST", "/__control/queue", body);
}

QList<DevService::Received> DevService::requests(const QString& path) const {
    QList<Received> out;
    // Fetches every recorded request and filters by path here, on the client side; an empty path
    // keeps them all.
    const QJsonArray all = control("GET", "/__control/requests").value("requests").toArray();
    for (const QJsonValue& value : all) {
        const QJsonObject o = value.toObject();
        if (!path.isEmpty() && o.value("path").toString() != path) continue;
        Received r;
        r.method = o.value("method").toString().toLatin1();
        r.path = o.value("path").toString().toUtf8();
        r.query = o.value("query").toString().toUtf8();
        for (const QJsonValue& h : o.value("headers").toArray())
            r.headers.add(h[0].toString().toLatin1(), h[1].toString().toUtf8());
        // The body travels base64-encoded so that binary uploads survive the JSON.
        r.body = QByteArray::fromBase64(o.value("body_base64").toString().toLatin1());
        r.remotePort = o.value("remote_port").toInt();
        out.append(r);
    }
    return out;
}

int DevService::inFlight() const {
    // This gauge and maxInFlight come from the same path, but each call is a separate request, so
    // the two values may come from different moments.
    return control("GET", "/__control/in-flight").value("in_flight").toInt();
}

int DevService::maxInFlight() const {
    return control("GET", "/__control/in-flight").value("max_in_flight").toInt();
}

void DevService::hold(const QString& path) {
    control("POST", "/__control/hold", {{"path", path}});
}

void DevService::release(const QString& path) {
    // An empty path sends an empty object, with no path key at all.
    control("POST", "/__control/release",
            path.isEmpty() ? QJsonObject() : QJsonObject{{"path", path}});
}

void DevService::expireTokens(const QString& email, bool refreshToo) {
    QJsonObject body{{"refresh", refreshToo}};
    if (!email.isEmpty()) body["email"] = email;
    control("POST", "/__control/expire-tokens", body);
}

void DevService::createAccount(const QJsonObject& fields) {
    control("POST", "/__control/accounts", fields);
}

DevService::Tokens DevService::createSignedInAccount(const QJsonObject& fields) {
    QJsonObject body = fields;
    // Uses the same path as createAccount with sign_in set, so the reply carries tokens; a missing
    // key gives an empty string.
    body["sign_in"] = true;
    const QJsonObject out = control("POST", "/__control/accounts", body);
    return {out.value("access_token").toString(), out.value("refresh_token").toString()};
}

void DevService::addTelegramToken(const QString& token, const QString& email) {
    control("POST", "/__control/telegram-token", {{"token", token}, {"email", email}});
}

void DevService::reset() {
    control("POST", "/__control/reset");
}
