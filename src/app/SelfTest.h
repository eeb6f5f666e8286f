#pragma once

#include "shell/DataFolder.h"

// `Kelvora --self-test`: a packager's check of an installed copy on its first start. It
// enters one listing through the File > New Record window exactly as a user would, saves
// it and reads it back from the database file, printing what it does. It runs only when
// this start prepared the user's data folder, so it never touches data anyone already has.
// Returns the process's exit code: 0 when the listing was saved and read back.
int runSelfTest(const shell::DataFolder::Choice &data);
