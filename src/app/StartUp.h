#pragma once

#include "shell/DataFolder.h"

#include <QString>

// The one choice of the data folder, for every command and for the window. A restore that a
// crash interrupted is finished (or dropped) first, in every folder the data may live in,
// before anything reads the data. `givenFolder` is --data-folder's value, or empty for the
// folder the program itself uses (see shell::DataFolder). The choice is made the program's
// data folder; what could not be finished is put in `unfinishedRestore`. A given folder that
// holds no database the program can write is named in the choice's error.
shell::DataFolder::Choice chooseDataFolder(const QString &givenFolder, QString *unfinishedRestore);
