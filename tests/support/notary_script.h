#pragma once

#include <QString>

// The notary's Python script (tools/replay) run on an event's results file and the pool
// lumora-verify exported.
namespace NotaryScript {

struct Said
{
    int exitCode = -1; // -1: it did not finish
    QString text;      // what it printed
};

Said replay(const QString &resultsPath, const QString &poolPath);

} // namespace NotaryScript
