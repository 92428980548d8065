/*
 * Runs python3 on the replay script under LUMORA_SOURCE_DIR with the two paths, waits up to 60
 * seconds, and returns the exit code and standard output.
 */
#include "support/notary_script.h"

#include <QProcess>

namespace NotaryScript {

Said replay(const QString &resultsPath, const QString &poolPath)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/replay/lumora_replay.py",
                  resultsPath, poolPath});
    Said said;
    if (!python.waitForFinished(60000))
        return said;
    // A crash also reports -1.
    said.exitCode = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
    said.text = QString::fromUtf8(python.readAllStandardOutput());
    return said;
}

} // namespace NotaryScript
