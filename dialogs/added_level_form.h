#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include "record/level_names.h"

class DrawEvent;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

// "临时加奖": a level added during the event, or more rounds of a level of that name. Thin: the
// fields are read by `read`, the event adds the level or says why not. While it is open the
// keys are its own and the event waits for it, so that a presenter's press never starts a level
// while the operator is still typing one in.
class AddedLevelForm : public QDialog
{
    Q_OBJECT
public:
    AddedLevelForm(DrawEvent &event, QWidget *parent = nullptr);
    ~AddedLevelForm() override;

    // Why a 临时加奖 cannot be asked for now ("请先启动抽奖机"); empty when it can.
    static QString openProblem(const DrawEvent &event);

    // The fields as typed, in their order on the window.
    enum class Field { Name, Prize, Winners, Rounds, None };
    struct Typed
    {
        QString name;
        QString prize;
        QString winners;
        QString rounds;
        bool presentOnly = false;
        QStringList excluded;
    };
    struct Read
    {
        Record::ExtraLevel level;
        QString problem; // empty when the fields give a level
        Field field = Field::None;
    };
    // The level the fields give, or the first field's problem in their order. A name of one of
    // `levelNames` adds rounds to that level and is no problem.
    static Read read(const Typed &typed, const QStringList &levelNames);

private:
    void confirm();
    void showExisting();
    QStringList levelNames() const;
    // The event no longer waits for the window.
    void release();

    DrawEvent &m_event;
    QPointer<DrawEvent> m_eventAlive;
    bool m_holding = true;
    QPointer<QWidget> m_returnTo; // the window that had the keyboard before it
    QLineEdit *m_name = nullptr;
    QLineEdit *m_prize = nullptr;
    QLineEdit *m_winners = nullptr;
    QLineEdit *m_rounds = nullptr;
    QCheckBox *m_presentOnly = nullptr;
    QListWidget *m_excluded = nullptr;
    QLabel *m_existing = nullptr;
    QLabel *m_message = nullptr;
};
