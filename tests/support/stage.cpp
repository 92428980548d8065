#include "support/stage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include "dialogs/prize_settings_form.h"
#include "dialogs/roster_columns_form.h"
#include "dialogs/start_lock_form.h"
#include "record/results_file.h"

Stage::Stage(const ProgramDir &dir)
{
    Q_UNUSED(dir); // the directory is already the program directory
    m_form = new MainForm();
    // The operator's timing: a roll stops after half a second, the results scroll five seconds
    // after the last round. The roll's clock is the test's own: it moves on by a second at
    // every reading (so a round drawn start-tick-stop finds its half second passed), or, once a
    // test holds it, only as time passes and passMinimumRoll() moves it.
    m_form->event().setClock([this] {
        if (!m_clockHeld)
            m_clockAhead += 1000;
        return m_clock.elapsed() + m_clockAhead;
    });
    m_clock.start();
    m_form->show();
}

Stage::~Stage()
{
    if (m_form) {
        if (StartLockForm *lock = m_form->startLock())
            delete lock;
        delete m_form.data();
    }
}

QString Stage::text(const QString &name) const
{
    if (auto *label = child<QLabel>(name))
        return label->text();
    if (auto *button = child<QPushButton>(name))
        return button->text();
    return QString();
}

bool Stage::shown(const QString &name) const
{
    QWidget *widget = child<QWidget>(name);
    return widget && !widget->isHidden();
}

QStringList Stage::enabledButtons() const
{
    QStringList names;
    for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6",
                             "Command7", "Command8", "Command9"}) {
        if (button(QLatin1String(name))->isEnabled())
            names.append(QLatin1String(name));
    }
    return names;
}

void Stage::click(const QString &buttonName)
{
    click(m_buttons ? m_buttons.data() : m_form.data(), buttonName);
}

void Stage::click(QWidget *window, const QString &buttonName)
{
    // A click the operator could not make is a fault of the test, never silently nothing.
    auto *target = window->findChild<QPushButton *>(buttonName);
    if (!target)
        QFAIL(qPrintable(QStringLiteral("no button ") + buttonName));
    if (!target->isEnabled() || target->isHidden())
        QFAIL(qPrintable(QStringLiteral("button ") + buttonName +
                         QStringLiteral(" is not clickable")));
    QTest::mouseClick(target, Qt::LeftButton);
}

void Stage::confirmSettings()
{
    click(QStringLiteral("Command5"));
    click(m_form->prizeSettings(), QStringLiteral("ok"));
}

void Stage::loadRoster(const QString &rosterPath)
{
    dialog.setNextFileName(rosterPath);
    click(QStringLiteral("Command1"));
}

bool Stage::closeProgram()
{
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    click(QStringLiteral("Command7"));
    return QTest::qWaitFor([this] { return m_form.isNull(); });
}

void Stage::unlock(const QString &password)
{
    click(QStringLiteral("Command8"));
    StartLockForm *lock = m_form->startLock();
    if (!lock)
        return;
    auto *entry = lock->findChild<QLineEdit *>(QStringLiteral("Text2"));
    entry->clear();
    QTest::keyClicks(entry, password);
    click(lock, QStringLiteral("Command1"));
}

void Stage::confirmAndLoad(const QString &rosterPath)
{
    confirmSettings();
    loadRoster(rosterPath);
}

bool Stage::confirmAndLoadSheet(const QString &sheetPath,
                                const std::function<void(RosterColumnsForm &)> &choose)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<RosterColumnsForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen = true;
        if (choose)
            choose(*form);
        QTest::keyClick(form, Qt::Key_Return);
        if (form->isVisible())
            form->reject();
    });
    confirmAndLoad(sheetPath);
    return seen;
}

void Stage::prepare(const QString &rosterPath)
{
    confirmAndLoad(rosterPath);
    unlock();
}

void Stage::passMinimumRoll()
{
    m_clockAhead += m_form->minimumRollMs;
}

QString Stage::levelButton(int flag)
{
    return flag == 1   ? QStringLiteral("Command4")
           : flag == 2 ? QStringLiteral("Command3")
                       : QStringLiteral("Command2");
}

QStringList Stage::drawRound(int flag)
{
    click(levelButton(flag));
    m_form->Timer1_Timer();
    const QString shownNames = text(QStringLiteral("Label1"));
    passMinimumRoll();
    // An event drawn by slots shows its slot's winners at the stop, whatever the tick showed.
    QSignalSpy stopped(&m_form->event(), &DrawEvent::roundStopped);
    click(levelButton(flag));
    if (m_form->event().drawsBySlot())
        return stopped.isEmpty() ? QStringList() : m_form->event().shownNames();
    QStringList names = shownNames.split(QStringLiteral("\r\n"));
    names.removeLast();
    return names;
}

static QStringList listItems(const MainForm &form, const QString &name)
{
    auto *view = form.findChild<QAbstractItemView *>(name);
    auto *model = qobject_cast<QStringListModel *>(view->model());
    return model->stringList();
}

QStringList Stage::log() const
{
    return listItems(*m_form, QStringLiteral("List1"));
}

QStringList Stage::acceptedLines() const
{
    return listItems(*m_form, QStringLiteral("List2"));
}
