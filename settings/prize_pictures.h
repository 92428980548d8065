#pragma once

#include <QString>

// A picture for each prize level, chosen in 奖项设置 and kept in 奖品图片 in the program folder,
// so that the folder still moves to another PC as a whole.
namespace PrizePictures {

QString folderName(); // "奖品图片"
// The settings' key in each level's section.
QString settingsKey(); // "图片"

// Copies `source` into the program folder's 奖品图片, under its own name; another file of that
// name already there keeps it, and the copy is named "name-2.jpg", "name-3.jpg" …. Returns the
// copy's name in the folder, or empty with `error` set.
QString copyIn(const QString &source, const QString &programDir, QString *error);
// The full path of a picture's name in the program folder.
QString pathOf(const QString &programDir, const QString &name);

} // namespace PrizePictures
