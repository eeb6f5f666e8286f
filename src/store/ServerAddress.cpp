#include "store/ServerAddress.h"

#include <QRegularExpression>
#include <algorithm>
#include <QSqlDatabase>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace store {

namespace {

// How long a desk waits for a server to take its connection, unless the address or
// PGCONNECT_TIMEOUT says otherwise.
const QString ConnectTimeout = QStringLiteral("5");

// The items of an address that libpq receives as they are given.
const QStringList ConnectionItems{QStringLiteral("sslmode"),         QStringLiteral("sslrootcert"),
                                  QStringLiteral("sslcert"),         QStringLiteral("sslkey"),
                                  QStringLiteral("connect_timeout"), QStringLiteral("application_name")};
// The items that say where the database is and who connects.
const QStringList PlaceItems{QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("user"),
                             QStringLiteral("password"), QStringLiteral("dbname")};
const QStringList SslModes{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                           QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
// The items whose values are secrets.
const QStringList SecretItems{QStringLiteral("password"), QStringLiteral("sslpassword")};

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

QString noAddress(const QString &text)
{
    return QStringLiteral("\"%1\" is no database server address; one looks like postgresql://user@host/database.")
        .arg(ServerAddress::withoutSecrets(text.trimmed()));
}

// Every "key=value" item of the text whose key (percent-decoded, in any case) names a secret
// goes, wherever it stands: in an address's query or in a connection string. A value runs to
// the next item, so a secret holding an "&" goes whole.
QString withoutSecretItems(const QString &text)
{
    static const QRegularExpression item(QStringLiteral("(^|[?&;\\s])([^=?&;\\s]+)\\s*="));
    QString result = text;
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch key = item.match(result, from);
        if (!key.hasMatch())
            return result;
        const QString name = QUrl::fromPercentEncoding(key.captured(2).toUtf8()).trimmed().toLower();
        if (!SecretItems.contains(name)) {
            from = key.capturedEnd(2);
            continue;
        }
        const QRegularExpressionMatch next = item.match(result, key.capturedEnd());
        const qsizetype start = key.capturedStart(2);
        const qsizetype end = next.hasMatch() ? next.capturedStart(2) : result.size();
        result.remove(start, end - start);
        from = start;
    }
}

// The password after the user name goes: what lies between the first ":" after the scheme and
// the last "@", unless that ":" is a port's ("host:5432/db?user=a@b").
QString withoutUserPassword(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*:/+"));
    static const QRegularExpression portThenPath(QStringLiteral("^\\d*(/|$)"));
    const QRegularExpressionMatch schemeMatch = scheme.match(text);
    const qsizetype start = schemeMatch.hasMatch() ? schemeMatch.capturedEnd() : 0;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (at < start || colon < 0 || colon > at)
        return text;
    const QString between = text.mid(colon + 1, at - colon - 1);
    if (between.contains(QLatin1Char('/')) && portThenPath.match(between).hasMatch())
        return text;
    return text.left(colon) + text.mid(at);
}

// A value as libpq's connection strings quote it.
QString quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Why a connection item's value cannot be used, or an empty text.
QString refusedValue(const QString &name, const QString &value)
{
    // The driver hands its options on with every ";" turned into a blank.
    if (value.contains(QLatin1Char(';')))
        return QStringLiteral("The address item %1 holds a \";\", which cannot be passed to the server.").arg(name);
    if (name == QLatin1String("sslmode") && !SslModes.contains(value))
        return QStringLiteral("The address item sslmode is \"%1\"; it is one of %2.")
            .arg(value, SslModes.join(QStringLiteral(", ")));
    static const QRegularExpression seconds(QStringLiteral("^\\d{1,6}$"));
    if (name == QLatin1String("connect_timeout") && !seconds.match(value).hasMatch())
        return QStringLiteral("The address item connect_timeout is \"%1\"; it is a number of seconds.").arg(value);
    return QString();
}

} // namespace

QString ServerAddress::withoutSecrets(const QString &text)
{
    return withoutUserPassword(withoutSecretItems(text));
}

std::optional<ServerAddress> ServerAddress::parse(const QString &text, QString *error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !isServerScheme(url.scheme()))
        return refuse(error, noAddress(text));
    ServerAddress address;
    address.m_given = text.trimmed();
    address.m_host = url.host();
    address.m_port = url.port();
    address.m_user = url.userName();
    address.m_password = url.password();
    address.m_database = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto &[encodedName, encodedValue] : query.queryItems(QUrl::FullyEncoded)) {
        const QString name = QUrl::fromPercentEncoding(encodedName.toUtf8());
        const QString value = QUrl::fromPercentEncoding(encodedValue.toUtf8());
        if (name == QLatin1String("host"))
            address.m_host = value;
        else if (name == QLatin1String("port"))
            address.m_port = value.toInt();
        else if (name == QLatin1String("user"))
            address.m_user = value;
        else if (name == QLatin1String("password"))
            address.m_password = value;
        else if (name == QLatin1String("dbname"))
            address.m_database = value;
        else if (ConnectionItems.contains(name)) {
            if (const QString why = refusedValue(name, value); !why.isEmpty())
                return refuse(error, why);
            address.m_items.append({name, value});
        } else {
            return refuse(error, QStringLiteral("The database server address %1 has an item \"%2\" Kelvora does not "
                                                "know; it knows %3.")
                                     .arg(address.shownText(), withoutSecrets(name),
                                          (PlaceItems + ConnectionItems).join(QStringLiteral(", "))));
        }
    }
    if (address.m_database.isEmpty() || address.m_database.contains(QLatin1Char('/')))
        return refuse(error,
                      QStringLiteral("The database server address %1 names no database.").arg(address.shownText()));
    return address;
}

QString ServerAddress::shownText() const
{
    return withoutSecrets(m_given);
}

QString ServerAddress::connectOptions() const
{
    QList<QPair<QString, QString>> items = m_items;
    const auto given = [&](const QString &name) {
        return std::any_of(items.cbegin(), items.cend(), [&](const auto &item) { return item.first == name; });
    };
    if (!given(QStringLiteral("connect_timeout")) && qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        items.append({QStringLiteral("connect_timeout"), ConnectTimeout});
    if (!given(QStringLiteral("application_name")))
        items.append({QStringLiteral("application_name"), QStringLiteral("Kelvora")});
    QStringList options;
    for (const auto &[name, value] : std::as_const(items))
        options.append(name + QLatin1Char('=') + quoted(value));
    return options.join(QLatin1Char(';'));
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
    db.setConnectOptions(connectOptions());
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

} // namespace store
