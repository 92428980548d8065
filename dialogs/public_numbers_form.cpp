#include "dialogs/public_numbers_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/window_setup.h"

PublicNumbersForm::PublicNumbersForm(const QString &current, QWidget *parent) : QWidget(parent)
{
    WindowSetup::makeDialogWindow(this, QStringLiteral("现场公证数字"),
                                  QStringLiteral("现场公证数字"), 7200, 2400);
    auto *prompt = new QLabel(QStringLiteral("请输入现场产生的数字（如来宾掷出的骰子点数、公证员"
                                             "读出的数字），最多 200 个字："),
                              this);
    prompt->setWordWrap(true);
    m_text = new QLineEdit(current, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setMaxLength(kMaxLength);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &PublicNumbersForm::ok_Click);
    connect(m_text, &QLineEdit::returnPressed, this, &PublicNumbersForm::ok_Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void PublicNumbersForm::showForward()
{
    WindowSetup::showForward(this, m_shownBefore);
    m_text->setFocus();
}

QString PublicNumbersForm::typed() const
{
    return m_text->text();
}

void PublicNumbersForm::ok_Click()
{
    emit confirmed(m_text->text());
    close();
}
