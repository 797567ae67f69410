#pragma once

#include <QString>

// The user's documents folder, or the home folder where there is none: a
// folder that does not exist would be offered as a file name by the file
// dialogs that start there.
QString documentsFolder();
