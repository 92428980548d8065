#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

#include "event/presenter_rule.h"
#include "hall/hall_bridge.h"
#include "hall/hall_server.h"

class DrawEvent;

namespace Hall {

// The guests' phones for the program's one event: the server with the real event behind it,
// the controls for the console's tab and for the window F2 opens, and the QR code the stage
// shows while check-in is open.
class Room : public QObject
{
    Q_OBJECT
public:
    // The remote's button presses what the event's next press is, as a presenter key does,
    // and is answered at once.
    explicit Room(DrawEvent &event, QObject *parent = nullptr);
    ~Room() override;

    Server &server() { return *m_server; }
    DrawEvent &event() { return m_event; }
    // 代签到: what the operator is told.
    QString checkInByHand(const QString &id, const QString &name);

    // The bridge's answers, as the server gets them (public for the tests and the benchmark).
    static CheckInResult checkIn(DrawEvent &event, const QString &id, const QString &name,
                                 const QByteArray &phone);
    // What the remote's page shows: the event's answer to a phone's press now.
    static RemoteState remoteState(const DrawEvent &event);

signals:
    // Check-in is open at this URL: its QR code (one pixel a module) for the stage.
    void codeShown(const QImage &code, const QString &url);
    void codeGone();

private:
    void onRunningChanged(bool running);

    DrawEvent &m_event;
    std::unique_ptr<Server> m_server;
};

} // namespace Hall
