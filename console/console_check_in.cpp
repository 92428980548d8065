// The console's tab 签到与遥控: the hall server's controls, how many have checked in, the last
// of them, and 代签到 for a guest without a phone.
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "console/console_window.h"
#include "event/check_in_time.h"
#include "event/draw_event.h"

namespace {
constexpr int kLastShown = 5;
}

QWidget *ConsoleWindow::buildCheckInTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    m_hallControlsPlace = new QVBoxLayout;
    // The server's controls first: 开始签到, the URL and the PIN stay in view.
    layout->addLayout(m_hallControlsPlace, 3);
    auto *countRow = new QHBoxLayout;
    m_checkInCount = new QLabel(tab);
    m_checkInCount->setObjectName(QStringLiteral("已签到人数"));
    countRow->addWidget(m_checkInCount, 1);
    m_byHand = new QPushButton(QStringLiteral("代签到…"), tab);
    m_byHand->setObjectName(QStringLiteral("代签到"));
    connect(m_byHand, &QPushButton::clicked, this, &ConsoleWindow::checkInByHandRequested);
    countRow->addWidget(m_byHand);
    layout->addLayout(countRow);
    // The last check-ins scroll in their own room: long names never grow the console.
    auto *lastScroll = new QScrollArea(tab);
    lastScroll->setObjectName(QStringLiteral("最近签到区域"));
    lastScroll->setWidgetResizable(true);
    lastScroll->setFrameShape(QFrame::NoFrame);
    lastScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCheckIns = new QLabel(lastScroll);
    m_lastCheckIns->setObjectName(QStringLiteral("最近签到"));
    m_lastCheckIns->setWordWrap(true);
    m_lastCheckIns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lastScroll->setWidget(m_lastCheckIns);
    layout->addWidget(lastScroll, 1);
    connect(&m_event, &DrawEvent::checkInsChanged, this, &ConsoleWindow::refreshCheckIns);
    return tab;
}

void ConsoleWindow::setHallControls(QWidget *controls)
{
    // Scrolled rather than squeezed on a laptop's 768 lines.
    auto *scroll = new QScrollArea(m_hallControlsPlace->parentWidget());
    scroll->setObjectName(QStringLiteral("签到与遥控区域"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(controls);
    m_hallControlsPlace->addWidget(scroll, 1);
    m_hallControls = controls;
}

void ConsoleWindow::refreshCheckIns()
{
    const CheckIns &checkIns = m_event.checkIns;
    const bool loaded = !m_event.str2.isEmpty();
    m_checkInCount->setText(checkIns.countLine());
    m_byHand->setEnabled(loaded);
    QStringList lines;
    const QList<Journal::CheckIn> &list = checkIns.list();
    for (qsizetype k = list.size() - 1; k >= 0 && k >= list.size() - kLastShown; --k) {
        const Journal::CheckIn &c = list[k];
        lines.append(checkInClock(c.time) + u' ' + checkIns.entryText(c.position) +
                     (c.phone.isEmpty() ? QStringLiteral("（代签到）") : QString()));
    }
    m_lastCheckIns->setText(lines.isEmpty() ? QString()
                                            : QStringLiteral("最近签到：\n") + lines.join(u'\n'));
}
