#include "server/ServerChoice.h"

#include "store/Database.h"
#include "store/ServerAddress.h"

#include <QSettings>

namespace server {

namespace {

const QString DatabaseOption = QStringLiteral("--database");

QString fromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == DatabaseOption && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (argument.startsWith(DatabaseOption + QLatin1Char('=')))
            return argument.mid(DatabaseOption.size() + 1);
    }
    return QString();
}

} // namespace

QString ServerChoice::settingsKey()
{
    return QStringLiteral("database/server");
}

QString ServerChoice::namedAddress(const QStringList &arguments)
{
    if (const QString given = fromArguments(arguments); !given.isEmpty())
        return given;
    if (const QString environment = qEnvironmentVariable("KELVORA_DATABASE"); !environment.isEmpty())
        return environment;
    const QSettings settings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"));
    return settings.value(settingsKey()).toString();
}

QString ServerChoice::apply(const QStringList &arguments)
{
    const QString named = namedAddress(arguments).trimmed();
    if (named.isEmpty())
        return QString();
    QString error;
    const std::optional<store::ServerAddress> address = store::ServerAddress::parse(named, &error);
    if (!address)
        return error;
    store::Database::useServer(*address);
    return QString();
}

} // namespace server
