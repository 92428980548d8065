/*
 * Finds this machine's IPv4 addresses the server can listen on, picks a default among them, orders
 * the list for the console and keeps the chosen address and port in a JSON file beside the
 * program. available() feeds both defaultAddress() and offered(); load() and save() go through
 * parseSaved() and savedJson(), so every saved value passes the same checks.
 */
#include "hall/network_addresses.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>

#include "platform/checked_file.h"
#include "platform/program_directory.h"

namespace Hall::NetworkAddresses {

namespace {

bool isLinkLocal(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

QString labelFor(const QString &address, const QString &interfaceName)
{
    return QStringLiteral("%1（%2）").arg(address, interfaceName);
}

QString loopbackLabel()
{
    return QStringLiteral("127.0.0.1 本机（测试）");
}

} // namespace

QList<Choice> available()
{
    QList<Choice> choices;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() ||
                isLinkLocal(ip))
                continue;
            choices.append(
                {ip.toString(), labelFor(ip.toString(), interface.humanReadableName()), true});
        }
    }
    choices.append({QStringLiteral("127.0.0.1"), loopbackLabel(), true});
    return choices;
}

QString defaultRouteInterface(const QByteArray &routeTable)
{
    // Iface Destination Gateway Flags …: the default route has destination 00000000 and mask
    // 00000000; the first such line with the up flag wins.
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = false;
        const uint flags = fields[3].toUInt(&ok, 16);
        if (ok && fields[1] == "00000000" && fields[7] == "00000000" && (flags & 0x1))
            return QString::fromUtf8(fields[0]);
    }
    return {};
}

QString defaultAddress()
{
    const QList<Choice> choices = available();
#ifdef Q_OS_LINUX
    QFile routes(QStringLiteral("/proc/net/route"));
    if (routes.open(QIODevice::ReadOnly)) {
        const QString name = defaultRouteInterface(routes.readAll());
        const QNetworkInterface interface = QNetworkInterface::interfaceFromName(name);
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QString ip = entry.ip().toString();
            for (const Choice &choice : choices) {
                if (choice.address == ip)
                    return ip;
            }
        }
    }
#endif
    // Otherwise the first choice other than loopback; only when there is none does the result stay
    // empty.
    for (const Choice &choice : choices) {
        if (choice.address != QStringLiteral("127.0.0.1"))
            return choice.address;
    }
    return {};
}

QList<Choice> offered(const QList<Choice> &available, const QString &remembered,
                      const QString &defaultAddress)
{
    QList<Choice> list = available;
    // The remembered address wins over the default; with neither there is nothing to move.
    const QString first = remembered.isEmpty() ? defaultAddress : remembered;
    if (first.isEmpty())
        return list;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].address == first) {
            list.move(i, 0);
            return list;
        }
    }
    // A remembered address gone from this machine is still offered first, marked unavailable, so
    // the operator sees what changed; a remembered string that does not parse is dropped.
    if (!remembered.isEmpty() && !QHostAddress(remembered).isNull()) {
        list.prepend(
            {remembered, QStringLiteral("%1（本机已没有这个地址）").arg(remembered), false});
    }
    return list;
}

QString settingsPath()
{
    return ProgramDirectory::withSeparator(ProgramDirectory::path()) +
           QStringLiteral("签到设置.json");
}

Saved parseSaved(const QByteArray &json)
{
    // Malformed JSON gives an empty object, so both fields keep their defaults.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    Saved saved;
    const QString address = object.value(QStringLiteral("address")).toString();
    const QHostAddress parsed(address);
    // Only an IPv4 address is kept, in QHostAddress's normal form; the port only from 1 to 65535.
    if (!parsed.isNull() && parsed.protocol() == QAbstractSocket::IPv4Protocol)
        saved.address = parsed.toString();
    const int port = object.value(QStringLiteral("port")).toInt(0);
    if (port > 0 && port <= 65535)
        saved.port = port;
    return saved;
}

QByteArray savedJson(const Saved &saved)
{
    QJsonObject object;
    object.insert(QStringLiteral("address"), saved.address);
    object.insert(QStringLiteral("port"), saved.port);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

Saved load()
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing file gives the default Saved; at most 64 KiB is read.
    return parseSaved(file.read(64 * 1024));
}

bool save(const Saved &saved)
{
    return CheckedFile::replace(settingsPath(), savedJson(saved));
}

} // namespace Hall::NetworkAddresses
