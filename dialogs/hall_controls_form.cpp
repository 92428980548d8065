/*
 * The panel from which the operator starts and stops the check-in and remote server on a chosen
 * address and port, and watches its state. Every server signal, the show event, a recheck timer
 * running only while the panel is visible, and the PIN buttons lead to refresh, which rebuilds the
 * labels and enables the controls from the server's current state. refreshAddresses rebuilds the
 * address list only when the offered labels change. start saves the address and port only after
 * the server has started, then emits started with its URL.
 */
#include "dialogs/hall_controls_form.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "hall/hall_server.h"
#include "hall/hall_status.h"
#include "hall/network_addresses.h"
#include "hall/remote_pairing.h"
#include "platform/gui/message_box.h"

namespace {

// Item data role beside the address itself: whether the choice is marked present, which refresh
// reads to warn when the running server's address is not.
constexpr int kPresentRole = Qt::UserRole + 1;

void fill(QComboBox *box, const QList<Hall::NetworkAddresses::Choice> &choices)
{
    // After clearing, the first item added becomes current; refreshAddresses reselects the earlier
    // choice after calling this.
    box->clear();
    for (const auto &choice : choices) {
        box->addItem(choice.label, choice.address);
        box->setItemData(box->count() - 1, choice.present, kPresentRole);
    }
}

QLabel *statusLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // What a phone or the roster brings is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

HallControlsForm::HallControlsForm(Hall::Server &server, QWidget *parent)
    : QWidget(parent), m_server(server)
{
    setObjectName(QStringLiteral("签到与遥控"));
    setWindowTitle(QStringLiteral("签到与遥控"));

    m_address = new QComboBox;
    m_address->setObjectName(QStringLiteral("hallAddress"));
    m_address->setFocusPolicy(Qt::StrongFocus);
    // Filtered so that eventFilter can swallow wheel turns on it by returning true; clicks and
    // keys still reach the box.
    m_address->installEventFilter(this);
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("hallPort"));
    // Any TCP port; 0 is left out.
    m_port->setRange(1, 65535);
    m_port->setFocusPolicy(Qt::StrongFocus);
    m_port->installEventFilter(this);
    m_start = new QPushButton(QStringLiteral("开始签到"));
    m_start->setObjectName(QStringLiteral("开始签到"));
    m_stop = new QPushButton(QStringLiteral("停止签到"));
    m_stop->setObjectName(QStringLiteral("停止签到"));
    m_url = statusLabel("hallUrl");
    m_pin = statusLabel("hallPin");
    m_state = statusLabel("hallState");
    m_phones = statusLabel("hallPhones");
    m_remote = statusLabel("hallRemote");
    m_warning = statusLabel("hallWarning");
    m_warning->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    // Read across a desk and typed on a phone: the PIN stands out.
    QFont large = m_pin->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.6);
    m_pin->setFont(large);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("地址："), m_address);
    // The buttons beside the port: the tab shows every line without scrolling on a small laptop.
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    portRow->addWidget(m_start);
    portRow->addWidget(m_stop);
    portRow->addStretch();
    form->addRow(QStringLiteral("端口："), portRow);
    form->addRow(QStringLiteral("签到网址："), m_url);
    m_showPin = new QPushButton(QStringLiteral("显示 PIN"));
    m_showPin->setObjectName(QStringLiteral("显示PIN"));
    m_showPin->setVisible(false);
    connect(m_showPin, &QPushButton::clicked, this, [this] {
        // Shows the PIN for kPinShownMs: refresh compares the clock with m_pinShownUntil, and the
        // single shot refresh hides it again once that time has passed.
        m_pinShownUntil = QDateTime::currentMSecsSinceEpoch() + kPinShownMs;
        refresh();
        // The button is disabled while the PIN shows, so a second press cannot start an
        // overlapping period.
        QTimer::singleShot(kPinShownMs, this, &HallControlsForm::refresh);
    });
    auto *pinRow = new QHBoxLayout;
    pinRow->addWidget(m_pin, 1);
    pinRow->addWidget(m_showPin);
    form->addRow(QStringLiteral("遥控 PIN："), pinRow);
    // Someone is guessing the PIN: a new one at once, rather than a lock-out of everyone.
    m_pinExposed = statusLabel("hallPinExposed");
    m_pinExposed->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    m_newPin = new QPushButton(QStringLiteral("换新 PIN"));
    m_newPin->setObjectName(QStringLiteral("换新PIN"));
    connect(m_newPin, &QPushButton::clicked, this, [this] {
        // The button is visible only while the server reports the PIN exposed; refresh hides it
        // again once a new PIN clears that.
        m_server.renewPin();
        refresh();
    });
    auto *exposedRow = new QHBoxLayout;
    exposedRow->addWidget(m_pinExposed, 1);
    exposedRow->addWidget(m_newPin);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_state);
    layout->addWidget(m_phones);
    layout->addWidget(m_remote);
    // The warnings last, in room kept for them: one that appears never moves the lines and the
    // buttons above it under the operator's pointer.
    layout->addWidget(m_warning);
    layout->addLayout(exposedRow);
    layout->addStretch();
    reserveWarningRoom();

    const Hall::NetworkAddresses::Saved saved = Hall::NetworkAddresses::load();
    // A saved port of 0 or less counts as none saved, and the server's default is used.
    m_port->setValue(saved.port > 0 ? saved.port : Hall::Server::kDefaultPort);
    const QList<Hall::NetworkAddresses::Choice> choices =
        Hall::NetworkAddresses::offered(Hall::NetworkAddresses::available(), saved.address,
                                        Hall::NetworkAddresses::defaultAddress());
    fill(m_address, choices);

    connect(m_start, &QPushButton::clicked, this, &HallControlsForm::start);
    connect(m_stop, &QPushButton::clicked, this, &HallControlsForm::stop);
    connect(&m_server, &Hall::Server::runningChanged, this, &HallControlsForm::refresh);
    connect(&m_server, &Hall::Server::requestSeen, this, &HallControlsForm::refresh);
    connect(&m_server, &Hall::Server::remotePaired, this, &HallControlsForm::refresh);
    connect(&m_server, &Hall::Server::remoteUnpaired, this, &HallControlsForm::refresh);
    connect(&m_server, &Hall::Server::errorOccurred, this, &HallControlsForm::refresh);
    connect(&m_server, &Hall::Server::pinExposedChanged, this, &HallControlsForm::refresh);

    // Re-reads the addresses and the state while the panel is open; it runs only between showEvent
    // and hideEvent.
    m_recheck = new QTimer(this);
    m_recheck->setInterval(kRecheckMs);
    connect(m_recheck, &QTimer::timeout, this, [this] {
        refreshAddresses();
        refresh();
    });
    refresh();
}

void HallControlsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches addresses that changed while the panel was hidden, without waiting for the first
    // tick.
    refreshAddresses();
    refresh();
    m_recheck->start();
}

void HallControlsForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_recheck->stop();
}

void HallControlsForm::refreshAddresses()
{
    const QString chosen = m_address->currentData().toString();
    // The address passed to offered as the one to keep is the running server's, or the current
    // selection while stopped.
    const QString kept = m_server.isRunning() ? m_server.address() : chosen;
    const QList<Hall::NetworkAddresses::Choice> choices = Hall::NetworkAddresses::offered(
        Hall::NetworkAddresses::available(), kept, Hall::NetworkAddresses::defaultAddress());
    QStringList before;
    for (int i = 0; i < m_address->count(); ++i)
        before << m_address->itemText(i);
    QStringList after;
    for (const auto &choice : choices)
        after << choice.label;
    // Same labels means nothing to rebuild, and the selection is left untouched.
    if (before == after)
        return;
    fill(m_address, choices);
    const int index = m_address->findData(chosen);
    // The earlier choice is reselected by its address; if it is no longer offered, the first
    // choice.
    m_address->setCurrentIndex(index >= 0 ? index : 0);
}

void HallControlsForm::refresh()
{
    const bool running = m_server.isRunning();
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    m_address->setEnabled(!running);
    m_port->setEnabled(!running);
    m_url->setText(running ? m_server.url() : QString());
    // Hidden only when the PIN is on request and its show period has passed; with on-request off,
    // the PIN always shows while running.
    const bool pinHidden = m_pinOnRequest && QDateTime::currentMSecsSinceEpoch() >= m_pinShownUntil;
    m_pin->setText(!running ? QString() : pinHidden ? QStringLiteral("●●●●●●") : m_server.pin());
    m_showPin->setVisible(m_pinOnRequest && running);
    m_showPin->setEnabled(pinHidden);
    const bool exposed = running && m_server.pinExposed();
    m_pinExposed->setText(
        exposed ? QStringLiteral("有人在猜遥控的 PIN：已输错 %1 次。请换一个新的 "
                                 "PIN，遥控手机用新的 PIN 连接（已连接的手机不受影响）。")
                      .arg(Hall::RemotePairing::kWrongOverall)
                : QString());
    m_pinExposed->setVisible(exposed);
    m_newPin->setVisible(exposed);
    // While stopped, a recorded error replaces the status line; a running server always shows its
    // status.
    m_state->setText(running || m_server.lastError().isEmpty()
                         ? Hall::Status::server(running, m_server.url(), m_server.port(),
                                                m_server.portReplaced())
                         : m_server.lastError());
    m_phones->setText(running
                          ? Hall::Status::phones(m_server.phonesSeen(), m_server.lastRequestAt())
                          : QString());
    m_remote->setText(
        running ? Hall::Status::remote(m_server.remoteConnected(), m_server.remoteAddress())
                : QString());
    QString warning;
    if (running) {
        const int index = m_address->findData(m_server.address());
        // The running address missing from the list or not marked present gives the lost-address
        // warning, in place of the quiet one.
        const bool present = index >= 0 && m_address->itemData(index, kPresentRole).toBool();
        if (!present)
            warning = Hall::Status::addressLost(m_server.address());
        else
            warning = Hall::Status::quiet(
                running, m_server.startedAt().msecsTo(QDateTime::currentDateTime()),
                m_server.phonesSeen(), m_server.port());
    }
    m_warning->setText(warning);
}

void HallControlsForm::start()
{
    const QString address = m_address->currentData().toString();
    const auto port = quint16(m_port->value());
    // A failed start leaves the saved settings as they were; refresh then shows lastError, if the
    // server set one.
    if (m_server.start(address, port)) {
        const bool saved = Hall::NetworkAddresses::save({address, port});
        emit started(m_server.url());
        refresh();
        if (!saved)
            showMessage(
                QStringLiteral("签到设置无法保存（磁盘已满或只读），原来的设置文件保持不变：") +
                QDir::toNativeSeparators(Hall::NetworkAddresses::settingsPath()) +
                QStringLiteral("\n签到服务已按新的地址和端口运行；下次启动程序时请重新设置。"));
        return;
    }
    refresh();
}

void HallControlsForm::stop()
{
    // stopped is emitted only after the panel has refreshed to the stopped state.
    m_server.stop();
    refresh();
    emit stopped();
}

void HallControlsForm::reserveWarningRoom()
{
    // kWarningLines lines of the current font's line spacing, reserved even while the warning is
    // empty.
    m_warning->setMinimumHeight(m_warning->fontMetrics().lineSpacing() * kWarningLines);
}

void HallControlsForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes the line spacing, so the reserved height is counted again.
    if (event->type() == QEvent::FontChange)
        reserveWarningRoom();
}

bool HallControlsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A touchpad brushed in passing must not change the address or the port.
    if ((watched == m_address || watched == m_port) && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}

void HallControlsForm::setPinOnRequest(bool onRequest)
{
    // Takes effect at once: turning it on hides the PIN unless a show period is still running.
    m_pinOnRequest = onRequest;
    refresh();
}
