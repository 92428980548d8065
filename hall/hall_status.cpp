/*
 * Turns the server's plain facts (running, URL, ports, phones seen, remote pairing, a lost
 * address) into the Chinese lines the console shows; every function here is pure and keeps no
 * state.
 */
#include "hall/hall_status.h"

namespace Hall::Status {

QString server(bool running, const QString &url, quint16 port, quint16 portReplaced)
{
    if (!running)
        return QStringLiteral("签到没有开始。");
    QString line = QStringLiteral("签到进行中：%1").arg(url);
    // portReplaced is nonzero only when another port had to be used, so the line names both: asked
    // 8080, bound 8081 gives "端口 8080 已被占用，改用 8081".
    if (portReplaced != 0)
        line += QStringLiteral("（端口 %1 已被占用，改用 %2）").arg(portReplaced).arg(port);
    return line;
}

QString phones(int phonesSeen, const QDateTime &lastRequestAt)
{
    if (phonesSeen == 0)
        return QStringLiteral("还没有手机连上。");
    return QStringLiteral("已有 %1 台手机连上，最近一次：%2")
        .arg(phonesSeen)
        .arg(lastRequestAt.toString(QStringLiteral("HH:mm:ss")));
}

QString quiet(bool running, qint64 runningMs, int phonesSeen, quint16 port)
{
    // Stopped, any phone seen, or under kQuietMs (120000 ms) of running: the empty string, so
    // there is no hint to show.
    if (!running || phonesSeen > 0 || runningMs < kQuietMs)
        return {};
    return QStringLiteral(
               "2 分钟内没有手机连上：可能是会场的访客 Wi-Fi 把设备互相隔开了（请改用员工网络或"
               "自带的路由器）；可能是手机用的是移动数据，没有连这个 Wi-Fi；也可能是电脑的防火墙"
               "挡住了端口 %1（Windows 第一次询问时请选“允许”）。")
        .arg(port);
}

QString remote(bool connected, const QString &address)
{
    if (!connected)
        return QStringLiteral("手机遥控：未连接");
    return QStringLiteral("手机遥控：已连接（%1）").arg(address);
}

QString addressLost(const QString &address)
{
    return QStringLiteral("本机已没有地址 %1：网络变了。请选择新的地址，再按“开始签到”。")
        .arg(address);
}

} // namespace Hall::Status
