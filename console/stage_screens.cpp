/*
 * Chooses which screen carries the stage and which the console, and keeps the operator's stage
 * choice by screen name in a text file in the program directory. chosenStage reads that name for
 * plan, rememberStage writes it and forgetStage removes it; stageOnPrimary then tells the caller
 * when a plan puts the stage on the primary screen.
 */
#include "console/stage_screens.h"

#include <QDir>
#include <QFile>

#include "platform/checked_file.h"
#include "platform/text_codec.h"

namespace StageScreens {

namespace {

const QString kChoiceFile = QStringLiteral("舞台屏幕.txt");
constexpr qint64 kChoiceLimit = 4096;

} // namespace

Plan plan(const QList<Screen> &screens, const QString &chosenStage)
{
    Plan result;
    // With fewer than two screens the default Plan stands: stage 0, no console.
    if (screens.size() < 2)
        return result;
    result.stage = -1;
    // The remembered name wins whenever a screen carries it; with duplicate names the last match
    // is taken.
    for (qsizetype k = 0; k < screens.size() && !chosenStage.isEmpty(); ++k) {
        if (screens[k].name == chosenStage)
            result.stage = int(k);
    }
    for (qsizetype k = 0; k < screens.size() && result.stage < 0; ++k) {
        if (!screens[k].primary)
            result.stage = int(k);
    }
    if (result.stage < 0)
        result.stage = 1; // no screen says it is primary: the second one
    // The console takes the first screen other than the stage, replaced by the first primary one
    // met, where the loop stops: with screens [primary, A, B] and the stage on A, the console is
    // 0; with no primary, it is the first non-stage screen.
    for (qsizetype k = 0; k < screens.size(); ++k) {
        if (k != result.stage && (screens[k].primary || result.console < 0))
            result.console = int(k);
        if (k != result.stage && screens[k].primary)
            break;
    }
    return result;
}

QString label(const Screen &screen)
{
    return QStringLiteral("%1（%2×%3）")
        .arg(screen.name)
        .arg(screen.size.width())
        .arg(screen.size.height());
}

QString chosenStage(const QString &programDirectory)
{
    const std::optional<QByteArray> bytes =
        TextCodec::readRegularFile(QDir(programDirectory).filePath(kChoiceFile), kChoiceLimit);
    return bytes ? QString::fromUtf8(*bytes).trimmed() : QString();
}

bool rememberStage(const QString &programDirectory, const QString &screenName)
{
    return CheckedFile::replace(choicePath(programDirectory), screenName.toUtf8() + "\r\n");
}

QString choicePath(const QString &programDirectory)
{
    return QDir(programDirectory).filePath(kChoiceFile);
}

void forgetStage(const QString &programDirectory)
{
    QFile::remove(QDir(programDirectory).filePath(kChoiceFile));
}

bool stageOnPrimary(const QList<Screen> &screens, const Plan &plan)
{
    return plan.console >= 0 && plan.stage >= 0 && plan.stage < screens.size() &&
           screens[plan.stage].primary;
}

} // namespace StageScreens
