#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

// The journal beside `resultsPath` rewritten record by record, its chain made whole again, as a
// forger who knows the format would; `change` sees each record without seq, prev and hash.
bool rewriteJournal(const QString &resultsPath, const std::function<void(QJsonObject &)> &change);
