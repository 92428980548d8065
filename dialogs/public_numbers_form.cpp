/*
 * Asks for the hall's public numbers in a one-line field that starts with the current text. OK or
 * Return runs PublicNumbers::check. A refusal is shown under the field and the window stays open
 * with the text. Accepted text is emitted through confirmed and the window closes. Cancel closes
 * without emitting anything.
 */
#include "dialogs/public_numbers_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/window_setup.h"
#include "event/public_numbers.h"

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
    // The limit counts characters (see PublicNumbers::check); the field only keeps pastes sane.
    m_text->setMaxLength(kMaxLength * 5);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setVisible(false);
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
    layout->addWidget(m_refusal);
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
    // Text the seed cannot take is refused here, the window stays open with what was typed.
    const PublicNumbers::Checked checked = PublicNumbers::check(m_text->text());
    if (!checked.refusal.isEmpty()) {
        m_refusal->setText(checked.refusal);
        m_refusal->setVisible(true);
        return;
    }
    // A refusal shown earlier is hidden again. The owner receives checked.text, which is not
    // necessarily the raw field text.
    m_refusal->setVisible(false);
    emit confirmed(checked.text);
    close();
}
