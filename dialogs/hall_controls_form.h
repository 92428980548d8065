#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace Hall {
class Server;
}

// "签到与遥控": where the operator starts and stops the hall's server and reads what it sees —
// the address and port, the guests' URL, the remote's PIN, the phones, the remote. A section of
// the console, or the body of a window of its own; it holds no state the server does not.
class HallControlsForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRecheckMs = 5000; // the network and the quiet warning, looked at again

    explicit HallControlsForm(Hall::Server &server, QWidget *parent = nullptr);

    // Reads the machine's addresses again, keeping the choice (and the running server's address).
    void refreshAddresses();
    // Every line read again from the server.
    void refresh();
    // On a screen the hall may see: the PIN is hidden until the operator asks, for ten seconds.
    void setPinOnRequest(bool onRequest);
    static constexpr int kPinShownMs = 10000;
    static constexpr int kWarningLines = 3; // the room a warning has, shown or not

signals:
    // The server started (with its URL) or stopped through this form.
    void started(const QString &url);
    void stopped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The network is looked at again only while someone can read the answer.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void stop();
    void reserveWarningRoom();

    Hall::Server &m_server;
    QComboBox *m_address = nullptr;
    QSpinBox *m_port = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_url = nullptr;
    QLabel *m_pin = nullptr;
    QPushButton *m_showPin = nullptr;
    QLabel *m_pinExposed = nullptr;
    QPushButton *m_newPin = nullptr;
    bool m_pinOnRequest = false;
    qint64 m_pinShownUntil = 0; // ms since the epoch
    QLabel *m_state = nullptr;
    QLabel *m_phones = nullptr;
    QLabel *m_remote = nullptr;
    QLabel *m_warning = nullptr;
    QTimer *m_recheck = nullptr;
};
