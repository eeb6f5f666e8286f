/*
 * Finds the server address the user named and points the store at it. namedAddress takes the first
 * non-empty source: command line, then KELVORA_DATABASE, then the settings key. apply trims that
 * text and parses it.
 */
#include "server/ServerChoice.h"

#include "store/Database.h"
#include "store/ServerAddress.h"

#include <QSettings>

namespace server {

QString ServerChoice::settingsKey()
{
    return QStringLiteral("database/server");
}

QString ServerChoice::namedAddress(const QString &commandLine)
{
    if (!commandLine.isEmpty())
        return commandLine;
    if (const QString environment = qEnvironmentVariable("KELVORA_DATABASE"); !environment.isEmpty())
        return environment;
    const QSettings settings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"));
    return settings.value(settingsKey()).toString();
}

QString ServerChoice::apply(const QString &commandLine)
{
    // A command-line value of only spaces still wins over the environment and settings, then trims
    // to empty, so the file store is kept.
    const QString named = namedAddress(commandLine).trimmed();
    if (named.isEmpty())
        return QString();
    QString error;
    const std::optional<store::ServerAddress> address = store::ServerAddress::parse(named, &error);
    // A parse failure returns its message and leaves the store untouched.
    if (!address)
        return error;
    store::Database::useServer(address);
    return QString();
}

} // namespace server
