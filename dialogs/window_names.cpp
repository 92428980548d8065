/*
 * Turns a window into the short phrase the operator knows it by. Qt's standard dialogs are named
 * by their kind, and the start lock by its own word. Any other window is named by its object name,
 * or by its title when it has none.
 */
#include "dialogs/window_names.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>

namespace WindowNames {

QString of(const QWidget *window)
{
    if (!window)
        return QString();
    // The class checks come first, so a standard dialog is named by its kind whatever object name
    // it carries.
    if (qobject_cast<const QMessageBox *>(window))
        return QStringLiteral("提示框");
    if (qobject_cast<const QFileDialog *>(window))
        return QStringLiteral("选择文件窗口");
    if (qobject_cast<const QProgressDialog *>(window))
        return QStringLiteral("读取进度窗口");
    const QString name = window->objectName();
    if (name == QStringLiteral("密码启动"))
        return QStringLiteral("密码窗口");
    if (!name.isEmpty())
        return name + QStringLiteral("窗口");
    return window->windowTitle() + QStringLiteral("窗口");
}

} // namespace WindowNames
