/*
 * Drives the 签到与遥控 form offscreen against a real Hall::Server fed by a FakeEvent, clicking its
 * buttons and reading its labels by object name. init builds fresh objects for each test, in the
 * order directory, event, server, form. cleanup destroys them in reverse, so the form never
 * outlives the server it was given. Phone requests go through the blocking client run off the main
 * thread, so the server answers while the test waits; QTRY checks then wait for labels that update
 * through the event loop. Several tests write the settings file or arm a fault point to see how
 * the saved choice loads and fails.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include "dialogs/check_in_by_hand_form.h"
#include "dialogs/hall_controls_form.h"
#include "fake_event.h"
#include "hall/hall_server.h"
#include "hall/network_addresses.h"
#include "hall/remote_pairing.h"
#include "http_client.h"
#include "platform/fault_points.h"
#include "support/fake_dialogs.h"
#include "support/program_dir.h"

using namespace HallTest;

// "签到与遥控" offscreen: the operator starts and stops the server, reads the URL and the PIN,
// sees the remote connect; the choice of address and port is there again next time.
class TestHallControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startShowsTheUrlAndThePinAndStopEndsThem();
    void theChoiceIsOfferedFirstNextTime();
    void anAddressTheMachineNoLongerHasIsOfferedMarked();
    void aPairedPhoneIsShown();
    void aWheelChangesNeitherAddressNorPort();
    void onAScreenTheHallSeesThePinWaitsToBeAsked();
    void aChoiceTheDiskRefusesIsSaid();
    void aGuessedAtPinIsReplacedAtOnce();
    void checkInByHandShowsTheRosterAsText();

private:
    // Finds a widget by object name below the form. A missing widget ends the whole run with
    // qFatal, since every later step would otherwise use a null pointer.
    template <typename T> T *child(const char *name)
    {
        T *found = m_form->findChild<T *>(QString::fromUtf8(name));
        if (!found)
            qFatal("no %s in 签到与遥控", name);
        return found;
    }
    void chooseLoopbackAndStart(int port);

    // Held by pointer so that init can build new ones for each test and cleanup can destroy them
    // in a set order.
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<FakeEvent> m_event;
    std::unique_ptr<Hall::Server> m_server;
    std::unique_ptr<HallControlsForm> m_form;
};

void TestHallControls::init()
{
    m_dir = std::make_unique<ProgramDir>();
    m_event = std::make_unique<FakeEvent>();
    m_server = std::make_unique<Hall::Server>(m_event->bridge());
    m_form = std::make_unique<HallControlsForm>(*m_server);
    m_form->show();
    // Tests click and read widgets only after the form is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestHallControls::cleanup()
{
    // The form goes first because it refers to the server, and the server goes before the event
    // whose bridge it calls.
    m_form.reset();
    m_server.reset();
    m_event.reset();
    m_dir.reset();
}

void TestHallControls::chooseLoopbackAndStart(int port)
{
    auto *address = child<QComboBox>("hallAddress");
    // The entry is picked by its data, not its text, so the server listens only on loopback where
    // the test client connects. Each test uses its own port (18080, 18090, …).
    address->setCurrentIndex(address->findData(QStringLiteral("127.0.0.1")));
    child<QSpinBox>("hallPort")->setValue(port);
    QTest::mouseClick(child<QPushButton>("开始签到"), Qt::LeftButton);
}

void TestHallControls::startShowsTheUrlAndThePinAndStopEndsThem()
{
    QVERIFY(child<QPushButton>("开始签到")->isEnabled());
    QVERIFY(!child<QPushButton>("停止签到")->isEnabled());
    // Before anything is saved, the spin box offers the server's default port.
    QCOMPARE(child<QSpinBox>("hallPort")->value(), int(Hall::Server::kDefaultPort));
    QSignalSpy started(m_form.get(), &HallControlsForm::started);

    chooseLoopbackAndStart(18080);
    QVERIFY(m_server->isRunning());
    QCOMPARE(started.size(), 1);
    const QString url = child<QLabel>("hallUrl")->text();
    QCOMPARE(url, m_server->url());
    QVERIFY(url.startsWith(QStringLiteral("http://127.0.0.1:")));
    QCOMPARE(child<QLabel>("hallPin")->text(), m_server->pin());
    QVERIFY(child<QLabel>("hallState")->text().startsWith(QStringLiteral("签到进行中：")));
    QVERIFY(!child<QPushButton>("开始签到")->isEnabled());
    QVERIFY(!child<QComboBox>("hallAddress")->isEnabled());

    // A phone asks: the console says so.
    const quint16 port = m_server->port();
    // The request blocks, so it runs off the main thread while this thread serves it. The phone
    // count shows up later through the event loop, hence QTRY.
    QCOMPARE(offMainThread([port] { return get(port, "/"); }).status, 200);
    QTRY_VERIFY(
        child<QLabel>("hallPhones")->text().startsWith(QStringLiteral("已有 1 台手机连上")));
    // To look at it: LUMORA_HALL_SHOTS=/some/dir keeps a picture of the running form.
    if (qEnvironmentVariableIsSet("LUMORA_HALL_SHOTS"))
        m_form->grab().save(qEnvironmentVariable("LUMORA_HALL_SHOTS") + "/controls.png");

    QTest::mouseClick(child<QPushButton>("停止签到"), Qt::LeftButton);
    QVERIFY(!m_server->isRunning());
    // Stopping clears the PIN and URL, so an old PIN is not left on screen.
    QVERIFY(child<QLabel>("hallPin")->text().isEmpty());
    QVERIFY(child<QLabel>("hallUrl")->text().isEmpty());
    QCOMPARE(child<QLabel>("hallState")->text(), QStringLiteral("签到没有开始。"));
    QVERIFY(child<QPushButton>("开始签到")->isEnabled());
}

void TestHallControls::theChoiceIsOfferedFirstNextTime()
{
    chooseLoopbackAndStart(18090);
    QVERIFY(m_server->isRunning());
    const Hall::NetworkAddresses::Saved saved = Hall::NetworkAddresses::load();
    QCOMPARE(saved.address, QStringLiteral("127.0.0.1"));
    QCOMPARE(saved.port, 18090);

    // The form is destroyed before the server is stopped and a new form is built. The saved
    // loopback choice must then come first (index 0), with the saved port.
    m_form.reset();
    m_server->stop();
    HallControlsForm again(*m_server);
    auto *address = again.findChild<QComboBox *>(QStringLiteral("hallAddress"));
    QCOMPARE(address->currentData().toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(address->currentIndex(), 0);
    QCOMPARE(again.findChild<QSpinBox *>(QStringLiteral("hallPort"))->value(), 18090);
}

void TestHallControls::anAddressTheMachineNoLongerHasIsOfferedMarked()
{
    m_form.reset();
    m_dir->write(QStringLiteral("签到设置.json"), "{\"address\": \"192.0.2.77\", \"port\": 8088}");
    HallControlsForm form(*m_server);
    auto *address = form.findChild<QComboBox *>(QStringLiteral("hallAddress"));
    QCOMPARE(address->itemData(0).toString(), QStringLiteral("192.0.2.77"));
    QVERIFY(address->itemText(0).contains(QStringLiteral("本机已没有这个地址")));
    QCOMPARE(address->itemData(address->count() - 1).toString(), QStringLiteral("127.0.0.1"));
    // Started on it anyway: refused, and said why.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("开始签到")), Qt::LeftButton);
    // The server refuses to start, and the state label names the missing address.
    QVERIFY(!m_server->isRunning());
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("hallState"))
                ->text()
                .contains(QStringLiteral("本机没有地址 192.0.2.77")));
}

void TestHallControls::aPairedPhoneIsShown()
{
    chooseLoopbackAndStart(18100);
    QCOMPARE(child<QLabel>("hallRemote")->text(), QStringLiteral("手机遥控：未连接"));
    const quint16 port = m_server->port();
    const QString pin = m_server->pin();
    const Reply paired = offMainThread([port, pin] {
        return postForm(port, "/remote/pair", {{"pin", pin}, {"clock", "1"}});
    });
    QCOMPARE(paired.status, 200);
    QTRY_COMPARE(child<QLabel>("hallRemote")->text(),
                 QStringLiteral("手机遥控：已连接（127.0.0.1）"));
}

void TestHallControls::aWheelChangesNeitherAddressNorPort()
{
    auto *address = child<QComboBox>("hallAddress");
    auto *port = child<QSpinBox>("hallPort");
    const int index = address->currentIndex();
    const int value = port->value();
    // Each widget gets one notch up and one notch down at its centre (120 is one notch in Qt's
    // angle units). Neither may change, so scrolling over the form cannot move the choice.
    for (QWidget *target : {static_cast<QWidget *>(address), static_cast<QWidget *>(port)}) {
        for (int notch : {120, -120}) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
    }
    QCOMPARE(address->currentIndex(), index);
    QCOMPARE(port->value(), value);
}

void TestHallControls::onAScreenTheHallSeesThePinWaitsToBeAsked()
{
    // With the PIN shown only on request, the label must not contain the PIN until 显示PIN is
    // clicked. After that the button is disabled.
    m_form->setPinOnRequest(true);
    chooseLoopbackAndStart(18081);
    QVERIFY(m_server->isRunning());
    auto *pin = child<QLabel>("hallPin");
    QVERIFY(!pin->text().contains(m_server->pin()));
    QTest::mouseClick(child<QPushButton>("显示PIN"), Qt::LeftButton);
    QCOMPARE(pin->text(), m_server->pin());
    QVERIFY(!child<QPushButton>("显示PIN")->isEnabled());
    m_server->stop();
}

void TestHallControls::aChoiceTheDiskRefusesIsSaid()
{
    // A full disk: the server runs on the new port, the file keeps the old one, and the console
    // says so.
    m_dir->write(QStringLiteral("签到设置.json"), "{\"address\": \"127.0.0.1\", \"port\": 8088}");
    const QByteArray before = m_dir->read(QStringLiteral("签到设置.json"));
    FakeMessageBoxes boxes;
    // Only the "file-replace" point fails, so saving fails while the server still starts. Clearing
    // the handler right away keeps the fault from reaching later steps.
    FaultPoints::setHandler([](const char *point) { return QByteArray(point) == "file-replace"; });
    chooseLoopbackAndStart(18097);
    FaultPoints::setHandler(nullptr);
    QVERIFY(m_server->isRunning());
    // Exactly one message box, and the settings file keeps its earlier bytes.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().last().startsWith(
                 QStringLiteral("签到设置无法保存（磁盘已满或只读），原来的设置文件保持不变：")),
             qPrintable(boxes.texts().last()));
    QVERIFY(boxes.texts().last().contains(QStringLiteral("签到设置.json")));
    QCOMPARE(m_dir->read(QStringLiteral("签到设置.json")), before);
}

void TestHallControls::aGuessedAtPinIsReplacedAtOnce()
{
    chooseLoopbackAndStart(18082);
    QVERIFY(m_server->isRunning());
    auto *offer = child<QLabel>("hallPinExposed");
    auto *newPin = child<QPushButton>("换新PIN");
    QVERIFY(!offer->isVisible() && !newPin->isVisible());
    const quint16 port = m_server->port();
    const QString pin = m_server->pin();
    // Any PIN but the real one: 000000, or 000001 if the real PIN is 000000.
    const QString wrong = pin == "000000" ? "000001" : "000000";
    // Wrong PINs from phones enough to reach the ceiling, five an address.
    runOffMainThread([port, wrong] {
        for (int i = 0; i < Hall::RemotePairing::kWrongOverall; ++i)
            postForm(
                port, "/remote/pair", {{"pin", wrong}, {"clock", "1"}}, {},
                QStringLiteral("127.0.0.%1").arg(2 + i / Hall::RemotePairing::kWrongPerAddress));
    });
    QTRY_VERIFY(newPin->isVisible());
    QVERIFY(offer->text().contains(QStringLiteral("有人在猜遥控的 PIN")));
    QTest::mouseClick(newPin, Qt::LeftButton);
    // Replacing the PIN hides the warning, and the PIN label shows the server's new PIN.
    QVERIFY(!newPin->isVisible() && !offer->isVisible());
    QCOMPARE(child<QLabel>("hallPin")->text(), m_server->pin());
    const QString renewed = m_server->pin();
    const Reply paired = offMainThread([port, renewed] {
        return postForm(port, "/remote/pair", {{"pin", renewed}, {"clock", "1"}}, {},
                        QStringLiteral("127.0.0.2"));
    });
    QCOMPARE(paired.status, 200);
    m_server->stop();
}

void TestHallControls::checkInByHandShowsTheRosterAsText()
{
    // The roster's line as the answer: markup in it stays text.
    CheckInByHandForm form([](const QString &, const QString &) {
        // The answer carries tags on purpose. The label must show them as characters, with
        // PlainText format, instead of rendering bold text or loading an image.
        return QStringLiteral("签到成功：P0001 <b>张三</b><img src=x>");
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("工号")), QStringLiteral("P0001"));
    // Typed through an input method, as QTest cannot type Chinese.
    form.findChild<QLineEdit *>(QStringLiteral("姓名"))->setText(QStringLiteral("张三"));
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    auto *answer = form.findChild<QLabel *>(QStringLiteral("answer"));
    QCOMPARE(answer->text(), QStringLiteral("签到成功：P0001 <b>张三</b><img src=x>"));
    QCOMPARE(answer->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestHallControls)
#include "tst_hall_controls.moc"
