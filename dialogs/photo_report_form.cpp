/*
 * A dialog that shows a summary above the report in a read-only text box. A button copies the
 * whole report to the clipboard and 确定 accepts. The dialog is deleted when it closes.
 */
#include "dialogs/photo_report_form.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

PhotoReportForm::PhotoReportForm(const QString &summary, const QString &report, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("照片检查"));
    setWindowTitle(QStringLiteral("照片检查"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(summary, this);
    heading->setObjectName(QStringLiteral("summary"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_text = new QPlainTextEdit(report, this);
    m_text->setObjectName(QStringLiteral("report"));
    m_text->setReadOnly(true);
    // The report box takes stretch 1, so it gets the room left over by the summary and the
    // buttons.
    layout->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("复制全部"), this);
    auto *close = new QPushButton(QStringLiteral("确定"), this);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_text->toPlainText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Starts at 640 by 480 pixels.
    resize(640, 480);
}

QString PhotoReportForm::reportText() const
{
    // The box is read-only, so this returns the report it was given.
    return m_text->toPlainText();
}
