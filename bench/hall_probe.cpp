// The hall's server under a crowd, in a process of its own, on 127.0.0.1 only:
//   hall_probe DIR
// 1,000 check-ins from 100 concurrent clients (each a phone of its own, 0.4 s between its
// check-ins) while a third-prize roll ticks on the stage: every one recorded, their answer times,
// the roll's tick intervals; then a paired remote's tap, from the request to the stop on stage.
//   hall_probe DIR slow
// Check-ins while 64 slow connections (a byte a second, never a whole request) are held open,
// from one address and then from eight: each guest a phone of its own (its own loopback address
// from 127.0.1.1 up), ten at a time; their answer times.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "../tests/hall/http_client.h"
#include "dialogs/prize_settings_form.h"
#include "draw/main_form.h"
#include "hall/hall_room.h"
#include "platform/interval_timer.h"
#include "platform/program_directory.h"
#include "platform/text_codec.h"
#include "probe_services.h"

namespace {

constexpr int kPeople = 2000;
constexpr int kClients = 100;
constexpr int kCheckInsPerClient = 10;
constexpr quint16 kPort = 18090;
// Each client's pause between its check-ins: the crowd comes in about five seconds, some 200
// check-ins a second (a hall sees a tenth of that), so that the roll ticks through all of it.
constexpr int kPauseMs = 400;

QString person(int k)
{
    return QStringLiteral("P%1 名字%2").arg(k, 5, 10, QLatin1Char('0')).arg(k);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Check-ins of `people` guests from k = `first` on, ten phones at a time, while the attack runs;
// their answer times in ms, and how many were answered 签到成功.
std::pair<std::vector<double>, int> checkInsUnderAttack(quint16 port, int first, int people)
{
    constexpr int kAtOnce = 10;
    std::mutex mutex;
    std::vector<double> answers;
    std::atomic<int> good{0};
    std::atomic<int> next{0};
    std::vector<std::thread> phones;
    for (int c = 0; c < kAtOnce; ++c) {
        phones.emplace_back([&] {
            for (int n = next++; n < people; n = next++) {
                const int k = first + n;
                const QString address =
                    QStringLiteral("127.0.%1.%2").arg(1 + k / 250).arg(1 + k % 250);
                const QByteArray cookie =
                    HallTest::get(port, "/", {}, address).cookie("lumora_phone");
                QElapsedTimer clock;
                clock.start();
                const HallTest::Reply reply = HallTest::postForm(
                    port, "/checkin",
                    {{QStringLiteral("id"), QStringLiteral("P%1").arg(k, 5, 10, QLatin1Char('0'))},
                     {QStringLiteral("name"), QStringLiteral("名字%1").arg(k)}},
                    cookie, address);
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                std::lock_guard lock(mutex);
                answers.push_back(ms);
                if (reply.text().contains(QStringLiteral("签到成功")))
                    ++good;
            }
        });
    }
    std::atomic<bool> done{false};
    std::thread joiner([&] {
        for (std::thread &t : phones)
            t.join();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    joiner.join();
    return {answers, int(good)};
}

int slowConnectionsProbe(quint16 port)
{
    constexpr int kSlow = 64;
    constexpr int kPeopleEach = 300;
    int first = 1;
    for (const int addresses : {1, 8}) {
        std::vector<std::unique_ptr<HallTest::HeldConnections>> attack;
        for (int a = 0; a < addresses; ++a) {
            attack.push_back(std::make_unique<HallTest::HeldConnections>(
                port, QStringLiteral("127.0.0.%1").arg(2 + a), kSlow / addresses,
                HallTest::HeldConnections::Kind::Slow, 120'000));
        }
        // Until every attacker is in place, and a second beyond, with its connections held.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500 ||
               !std::all_of(attack.begin(), attack.end(),
                            [](const auto &held) { return held->ready(); }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        int held = 0;
        for (const auto &connections : attack)
            held += connections->open();
        QElapsedTimer wall;
        wall.start();
        const auto [answers, good] = checkInsUnderAttack(port, first, kPeopleEach);
        first += kPeopleEach;
        std::printf("%d slow connections from %d address%s (%d held open by the server): %d of %d "
                    "check-ins answered 签到成功 in %.0f ms; answers p50 %.1f ms, p99 %.1f ms, max "
                    "%.1f ms\n",
                    kSlow, addresses, addresses == 1 ? "" : "es", held, good, kPeopleEach,
                    double(wall.elapsed()), percentile(answers, 0.5), percentile(answers, 0.99),
                    answers.empty() ? 0.0 : *std::max_element(answers.begin(), answers.end()));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    ProgramDirectory::setForTesting(dir);
    AnswerOk boxes;
    MessageBoxService::install(&boxes);
    QStringList lines;
    for (int k = 1; k <= kPeople; ++k)
        lines.append(person(k));
    QFile roster(dir + QStringLiteral("/参与抽奖名单.vok"));
    roster.open(QIODevice::WriteOnly);
    roster.write(TextCodec::toAnsi(lines.join(QStringLiteral("\r\n"))));
    roster.close();
    QFile settings(dir + QStringLiteral("/SysInfo.ini"));
    settings.open(QIODevice::WriteOnly);
    settings.write(
        TextCodec::toAnsi(QStringLiteral("[公司名称]\r\n公司名称=星辰\r\n活动名称=年会\r\n[一等奖]"
                                         "\r\n次数=1\r\n人数=1\r\n奖品=车\r\n"
                                         "[二等奖]\r\n次数=1\r\n人数=1\r\n奖品=电脑\r\n[三等奖]"
                                         "\r\n次数=3\r\n人数=10\r\n奖品=卡\r\n")));
    settings.close();
    PickRoster dialog(roster.fileName());
    FileDialogService::install(&dialog);

    auto *stage = new MainForm();
    stage->minimumRollMs = 0;
    stage->prizeSettings()->ok_Click();
    stage->Command1_Click();
    auto *room = new Hall::Room(stage->event(), stage);
    if (!room->server().start(QStringLiteral("127.0.0.1"), kPort)) {
        std::printf("server: %s\n", qPrintable(room->server().lastError()));
        return 1;
    }
    const quint16 port = room->server().port();
    if (argc > 2 && QByteArray(argv[2]) == "slow") {
        const int status = slowConnectionsProbe(port);
        room->server().stop();
        delete stage;
        return status;
    }
    // This roll draws over everyone, while the guests check in.
    stage->event().presentOnly = {false, false, false};

    std::vector<double> ticks;
    QElapsedTimer tickClock;
    // The roll's own clock: each tick's names as they reach the stage.
    QObject::connect(&stage->event(), &DrawEvent::ticked, [&] {
        if (tickClock.isValid())
            ticks.push_back(double(tickClock.nsecsElapsed()) / 1e6);
        tickClock.restart();
    });
    stage->event().unlock();
    stage->Command2_Click(); // the third prize's roll

    std::mutex mutex;
    std::vector<double> answers;
    std::atomic<int> good{0};
    QStringList failures;
    std::vector<std::thread> clients;
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            for (int n = 0; n < kCheckInsPerClient; ++n) {
                if (n > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
                const int k = 1 + c * kCheckInsPerClient + n;
                // A phone of its own: its cookie from the page, then the form.
                const HallTest::Reply page = HallTest::get(port, "/");
                const QByteArray cookie = page.cookie("lumora_phone");
                QElapsedTimer clock;
                clock.start();
                const HallTest::Reply reply = HallTest::postForm(
                    port, "/checkin",
                    {{QStringLiteral("id"), QStringLiteral("P%1").arg(k, 5, 10, QLatin1Char('0'))},
                     {QStringLiteral("name"), QStringLiteral("名字%1").arg(k)}},
                    cookie);
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                std::lock_guard lock(mutex);
                answers.push_back(ms);
                if (reply.text().contains(QStringLiteral("签到成功")))
                    ++good;
                else if (failures.size() < 3)
                    failures.append(QStringLiteral("%1 %2")
                                        .arg(reply.status)
                                        .arg(reply.text()
                                                 .section(QStringLiteral("id=\"answer\""), 1)
                                                 .left(160)));
            }
        });
    }
    std::atomic<bool> done{false};
    std::thread joiner([&] {
        for (std::thread &t : clients)
            t.join();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    joiner.join();
    const double crowdMs = double(wall.elapsed());
    const std::vector<double> rollTicks = ticks;
    stage->Command2_Click(); // stop

    // The remote: paired, a tap starts the next roll, a tap stops it; the stop's time from the
    // tap's request to the stage's roll ending.
    const HallTest::Reply pair = HallTest::offMainThread([&] {
        return HallTest::postForm(
            port, "/remote/pair",
            {{QStringLiteral("pin"), room->server().pin()},
             {QStringLiteral("clock"), QString::number(QDateTime::currentMSecsSinceEpoch())}});
    });
    const QByteArray token = pair.cookie("lumora_remote");
    // The remote's page sends the pairing's token with each press.
    const QString pressToken =
        QJsonDocument::fromJson(pair.body).object().value(QStringLiteral("token")).toString();
    auto tap = [&](int seq) {
        return HallTest::offMainThread([&] {
            return HallTest::postForm(
                port, "/remote/press",
                {{QStringLiteral("seq"), QString::number(seq)},
                 {QStringLiteral("clock"), QString::number(QDateTime::currentMSecsSinceEpoch())},
                 {QStringLiteral("token"), pressToken}},
                token);
        });
    };
    const HallTest::Reply first = tap(1);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool rollingBefore = stage->isRolling();
    QElapsedTimer tapClock;
    tapClock.start();
    const HallTest::Reply second = tap(2);
    const double tapMs = double(tapClock.nsecsElapsed()) / 1e6;
    const bool rollingAfter = stage->isRolling();

    std::vector<double> tickIntervals(rollTicks.begin(), rollTicks.end());
    const auto [least, most] = std::minmax_element(tickIntervals.begin(), tickIntervals.end());
    std::printf(
        "%d of %d check-ins answered 签到成功 and %lld recorded in %.0f ms; answers p50 %.1f "
        "ms, p99 %.1f ms, max %.1f ms; roll ticks %zu, interval %.1f–%.1f ms (p1 %.1f, "
        "p99 %.1f)\n",
        int(good), kClients * kCheckInsPerClient,
        static_cast<long long>(stage->event().checkIns.count()), crowdMs, percentile(answers, 0.5),
        percentile(answers, 0.99),
        answers.empty() ? 0.0 : *std::max_element(answers.begin(), answers.end()),
        tickIntervals.size(), tickIntervals.empty() ? 0.0 : *least,
        tickIntervals.empty() ? 0.0 : *most, percentile(tickIntervals, 0.01),
        percentile(tickIntervals, 0.99));
    std::printf("remote: paired %s; a tap to the stop on stage %.1f ms (rolling %s -> %s)\n",
                token.isEmpty() ? "no" : "yes", tapMs, rollingBefore ? "yes" : "no",
                rollingAfter ? "yes" : "no");
    for (const QString &failure : failures)
        std::printf("not checked in: %s\n", qPrintable(failure));
    if (!rollingBefore || rollingAfter)
        std::printf("taps: %d %s / %d %s\n", first.status, qPrintable(first.text()), second.status,
                    qPrintable(second.text()));
    room->server().stop();
    delete stage;
    return 0;
}
