#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The addresses the hall's server can serve on, and the choice remembered between runs.
namespace Hall::NetworkAddresses {

struct Choice
{
    QString address;     // "192.168.8.20"
    QString label;       // what the address list shows, with the interface's name
    bool present = true; // false: remembered, but the machine no longer has it
};

// Every IPv4 address of the machine's interfaces that are up, with the interface's name;
// link-local addresses (169.254/16) left out, 127.0.0.1 last as "本机（测试）".
QList<Choice> available();

// The address of the interface that holds the default route, or else the first address of an
// interface that is up and not a loopback; empty when there is none. Sends nothing anywhere.
QString defaultAddress();

// The interface named in the default route of a Linux routing table (/proc/net/route's text).
QString defaultRouteInterface(const QByteArray &routeTable);

// `available`, with the remembered address first (added, marked, when the machine no longer
// has it), else the default address first.
QList<Choice> offered(const QList<Choice> &available, const QString &remembered,
                      const QString &defaultAddress);

struct Saved
{
    QString address;
    int port = 0;
};

// 签到设置.json in the program directory.
QString settingsPath();
Saved parseSaved(const QByteArray &json);
QByteArray savedJson(const Saved &saved);
Saved load();
bool save(const Saved &saved);

} // namespace Hall::NetworkAddresses
