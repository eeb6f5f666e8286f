#include "store/ServerAddress.h"

#include <QSqlDatabase>
#include <QUrl>
#include <QUrlQuery>

namespace store {

namespace {

bool isServerScheme(const QString &scheme)
{
    return scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres");
}

std::optional<ServerAddress> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<ServerAddress> ServerAddress::parse(const QString &text, QString *error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !isServerScheme(url.scheme()))
        return refuse(error, QStringLiteral("\"%1\" is no database server address; one looks like "
                                            "postgresql://user@host/database.")
                                 .arg(url.isValid() ? url.toString(QUrl::RemovePassword) : QStringLiteral("?")));
    ServerAddress address;
    address.m_host = url.host();
    address.m_port = url.port();
    address.m_user = url.userName();
    address.m_password = url.password();
    address.m_database = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        address.m_host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port")))
        address.m_port = query.queryItemValue(QStringLiteral("port")).toInt();
    if (query.hasQueryItem(QStringLiteral("user")))
        address.m_user = query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("password")))
        address.m_password = query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    if (address.m_database.isEmpty() || address.m_database.contains(QLatin1Char('/')))
        return refuse(error,
                      QStringLiteral("The database server address %1 names no database.").arg(address.shownText()));
    return address;
}

QString ServerAddress::shownText() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(m_user);
    if (!m_host.startsWith(QLatin1Char('/')))
        url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(QLatin1Char('/') + m_database);
    if (m_host.startsWith(QLatin1Char('/'))) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("host"), m_host);
        url.setQuery(query);
    }
    return url.toString();
}

void ServerAddress::applyTo(QSqlDatabase &db) const
{
    db.setDatabaseName(m_database);
    if (!m_host.isEmpty())
        db.setHostName(m_host);
    if (m_port > 0)
        db.setPort(m_port);
    if (!m_user.isEmpty())
        db.setUserName(m_user);
    if (!m_password.isEmpty())
        db.setPassword(m_password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Kelvora"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

} // namespace store
