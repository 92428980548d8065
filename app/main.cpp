#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "console/screen_arrangement.h"
#include "dialogs/hall_windows.h"
#include "draw/main_form.h"
#include "hall/hall_room.h"
#include "platform/gui/design_resources.h"
#include "platform/gui/look.h"
#include "platform/gui/message_box.h"
#include "platform/program_directory.h"
#include "platform/single_instance.h"
#include "platform/translations.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Translations::installChinese(app);
    initDesignResources();
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QApplication::setFont(Look::defaultFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/design/lumora.png")));

    // Before anything is read, offered, set aside or written.
    const SingleInstance instance(ProgramDirectory::path());
    if (instance.anotherIsRunning()) {
        showMessage(QStringLiteral("Lumora 已经在运行：同一个文件夹中只能运行一个抽奖程序。"));
        return 1;
    }

    auto *stage = new MainForm();
    stage->setAttribute(Qt::WA_DeleteOnClose);
    // The stage on the projector and the console on the laptop when there are two screens;
    // the stage with its buttons when there is one.
    auto *screens = new ScreenArrangement(stage, ProgramDirectory::path());
    // The guests' phones: off until the operator starts check-in; the remote is one more
    // presenter key.
    auto *hall = new Hall::Room(stage->event(), stage);
    QObject::connect(hall, &Hall::Room::codeShown, stage, &MainForm::showCheckIn);
    QObject::connect(hall, &Hall::Room::codeGone, stage, &MainForm::hideCheckIn);
    auto *hallWindows = new HallWindows(*hall, hall);
    QObject::connect(stage, &MainForm::checkInWindowRequested, hallWindows,
                     [hallWindows, stage] { hallWindows->openWindow(stage); });
    screens->setHall({[hallWindows](QWidget *parent) { return hallWindows->makeControls(parent); },
                      [hallWindows](QWidget *parent) { hallWindows->openByHand(parent); }});
    screens->arrange();
    // Once the stage is up, with its caption and tune, an interrupted event may be continued.
    QTimer::singleShot(0, stage, &MainForm::offerUnfinishedEvent);
    return QApplication::exec();
}
