#pragma once

#include <QString>

namespace server {

// Which store the program keeps its data in. A shared server is named by, first to last:
//   --database postgresql://user@host/db    on the command line
//   KELVORA_DATABASE                         in the environment
//   database/server                          in the settings (~/.config/Kelvora/Kelvora.conf)
// Without any of them the data is the desk's own file, as always.
class ServerChoice {
public:
    // The server address the user named (`commandLine`: the value of --database, if given), or
    // an empty text for the file.
    static QString namedAddress(const QString &commandLine);
    // Points the store at the named server, if any. Returns why it cannot (an address that is
    // no server address), or an empty text.
    static QString apply(const QString &commandLine);
    // The settings key, for the administrator who sets up a desk.
    static QString settingsKey();
};

} // namespace server
