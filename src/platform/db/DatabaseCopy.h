#pragma once

#include <QString>
#include <functional>

class Connection;

// A whole registry copied between a SQLite file and a server database, the
// rows unchanged: a file copied to a server and back holds the same rows.
// The names of the file's tables and columns must be plain identifiers, as
// the program's are; a file with others is refused. Each throws DbError with
// a Portuguese sentence.
namespace DatabaseCopy {

// Receives how far the copy has gone, 0 to 100.
using Progress = std::function<void(int percent)>;

// Fills the server database, which must be empty, with the file's schema and
// every row, in one transaction: a failure leaves it empty.
void fileToServer(const QString &file, Connection &server, const Progress &progress = {});

// Writes the server's schema and every row, read in one consistent view,
// into a new SQLite file; a failure leaves no file there.
void serverToFile(Connection &server, const QString &file, const Progress &progress = {});
// The same into a file that is there and empty, which a failure leaves
// partly written, for whoever made it to remove.
void serverIntoFile(Connection &server, const QString &file, const Progress &progress = {});

// Replaces the rows of every server table that the file also has with the
// file's, in one transaction (the columns the server lacks are left out;
// tables the file lacks keep theirs): a failure leaves the server as it was.
void replaceServerRows(Connection &server, const QString &file, const Progress &progress = {});

}
