// From process start to the first painted stage frame, then exit.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "draw/main_form.h"
#include "platform/gui/design_resources.h"

namespace {

// Seconds since this process started, from the kernel's record of its start.
double processAgeSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    // The command name in parentheses may hold spaces, so splitting starts after the last ')'; the
    // +2 skips it and the following space, putting the process state at index 0 and the start time
    // in clock ticks since boot at index 19.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    // Uptime's first number is seconds since boot, so the difference is the process's age; -1
    // comes back when either file cannot be opened.
    return uptime.readAll().split(' ').value(0).toDouble() - started;
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // m_seen limits this to the first paint; the zero-delay timer prints and quits only
            // after that paint event has been handled.
            QTimer::singleShot(0, [] {
                std::printf("first stage frame painted %.0f ms after the process started\n",
                            processAgeSeconds() * 1000);
                QApplication::quit();
            });
        }
        // Every event, the first paint included, goes on to the stage unconsumed.
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initDesignResources();
    auto *stage = new MainForm();
    FirstPaint watcher;
    stage->installEventFilter(&watcher);
    stage->showOnStage();
    const int code = QApplication::exec();
    // The stage has no parent, so it is deleted here once the event loop has returned.
    delete stage;
    return code;
}
