#pragma once

#include <QString>
#include <functional>

// Whole-file operations on a database that no connection of this copy holds open.
namespace DatabaseFile {

// Rewrites the file compacted: a copy is written to path + "x" and then
// renamed over the original, so there is never a moment without a database
// file. Needs exclusive use; fails quietly (false, with the reason) when
// another copy has the file open or the copy cannot be made, leaving the
// original as it was. progress receives 20, 40 and 60 as the steps pass.
bool compact(const QString &path, const std::function<void(int)> &progress = {},
             QString *error = nullptr);

// Replaces target with source in one rename (same folder).
bool replace(const QString &source, const QString &target, QString *error = nullptr);

}
