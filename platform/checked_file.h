#pragma once

#include <QByteArray>
#include <QString>

// The one way the program replaces a file of its own (settings, saved choices, the workbook):
// written beside it, synced, then renamed over it, so that readers see the old file or the new
// one, whole. A write that fails anywhere (a full disk, a read-only folder, a pulled stick)
// leaves the old file as it was.
namespace CheckedFile {

bool replace(const QString &path, const QByteArray &bytes);

} // namespace CheckedFile
