#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Whole-file operations on a database that no connection of this copy holds open.
namespace DatabaseFile {

// Rewrites the file compacted: a copy is written to path + "x" and then
// renamed over the original, so there is never a moment without a database
// file. A symlinked path is compacted where the file lies, and the link
// stays. The copy gets the original's mode, owner and group, and a file
// that cannot be recreated identically is left alone: a read-only file, one
// whose owner or group this user cannot give, one with other hard links, an
// empty one. Needs exclusive use. Fails quietly (false, with the reason in
// Portuguese) and leaves the original as it was. progress receives 20, 40
// and 60 as the steps pass.
bool compact(const QString &path, const std::function<void(int)> &progress = {},
             QString *error = nullptr);

// Replaces target with source in one rename (same folder).
bool replace(const QString &source, const QString &target, QString *error = nullptr);

// Those of the tables (by name, in any letter case) that the database in the
// file does not have, in the order given; every one when the file cannot be
// read as a database. The file is only read: no lock, no journal, nothing
// rolled back.
QStringList missingTables(const QString &path, const QStringList &tables);

}
