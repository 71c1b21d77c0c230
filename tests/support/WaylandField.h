#pragma once

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>

#include "support/TestSupport.h"

// The text field peer (tests/peers) as a Wayland client whose app id is
// `appId`: whether it has the keyboard focus, its text, the keys it got and
// the menus it opened, and every line it said with the time it came (the
// debug log's clock), for a failing test to show. The including test folder
// names the peer's executable as ORMIL_TEXTFIELD_PEER.
class WaylandField {
public:
    using Environment = QList<std::pair<QString, QString>>;
    // A peer that speaks the same lines (a GTK entry, a terminal), started
    // with `environment` added to ours.
    struct Peer {
        QString program;
        Environment environment;
    };

    explicit WaylandField(const QString& appId = QStringLiteral("org.ormil.field"),
                          const Environment& more = {})
        : WaylandField(Peer{
              ORMIL_TEXTFIELD_PEER, [&] {
                  Environment env{{"QT_QPA_PLATFORM", "wayland"}, {"ORMIL_PEER_APP_ID", appId}};
                  env.append(more);
                  return env;
              }()}) {}
    explicit WaylandField(const Peer& peer) {
        const QString program = peer.program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : peer.environment) env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                m_history += QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                             ' ' + QString::fromUtf8(line) + '\n';
                if (line == "focused") {
                    m_focused = true;
                    ++m_focusIns;
                }
                if (line == "unfocused") m_focused = false;
                if (line.startsWith("text")) m_text = QUrl::fromPercentEncoding(line.mid(5));
                if (line.startsWith("key ")) m_keys.append(line.mid(4).toInt(nullptr, 16));
                if (line.startsWith("menu ")) m_menus.append(QString::fromUtf8(line.mid(5)));
            }
        });
        m_history += QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                     QStringLiteral(" (started ") + program + QStringLiteral(")\n");
        m_process.start(program, {});
    }
    ~WaylandField() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool waitFocused() {
        return testsupport::waitUntil([&] { return m_focused; });
    }
    bool waitUnfocused() {
        return testsupport::waitUntil([&] { return !m_focused; });
    }
    bool waitText(const QString& text, int timeoutMs = 20000) {
        return testsupport::waitUntil([&] { return m_text == text; }, timeoutMs);
    }
    bool focused() const { return m_focused; }
    qint64 pid() const { return m_process.processId(); }
    int focusIns() const { return m_focusIns; }
    const QString& text() const { return m_text; }
    // The Qt keys of the presses the field got, and the menus it opened.
    const QList<int>& keys() const { return m_keys; }
    const QStringList& menus() const { return m_menus; }
    // What the peer said so far, a line each, after the time it came.
    const QString& history() const { return m_history; }

private:
    QProcess m_process;
    bool m_focused = false;
    int m_focusIns = 0;
    QString m_text;
    QList<int> m_keys;
    QStringList m_menus;
    QString m_history;
};
