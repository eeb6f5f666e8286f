/*
 * Turns server failures into sentences for the user. Most functions fill a fixed template with the
 * server's name. oneSentence instead splits the client library's message into its unindented lines
 * and strips each line's place prefix and severity word. It then maps the line through KnownCauses
 * to a plain meaning, or keeps the line's own text without its final periods.
 */
#include "store/ServerWords.h"

#include <QRegularExpression>
#include <QStringList>

namespace store {

namespace {

const char *const NothingThere = "no database server answers there; check that it runs and that the address is right";

// What the client library says, and how a user would put it.
struct Cause {
    const char *says;
    const char *meaning;
};

// Causes are tried in order, and the first whose text appears, in any letter case, wins. Both a
// refused connection and a missing local socket file give NothingThere.
const Cause KnownCauses[] = {
    {"Connection refused", NothingThere},
    {"No such file or directory", NothingThere},
    {"timeout expired", "the server did not answer in time; check the network and the server"},
    {"Name or service not known", "there is no computer of that name; check the address"},
    {"Temporary failure in name resolution", "the computer's name cannot be looked up; check the network"},
    {"No route to host", "the network does not reach the server; check the network"},
    {"Network is unreachable", "the network does not reach the server; check the network"},
    {"server does not support SSL, but SSL was required",
     "the server does not offer an encrypted connection, which the address requires (sslmode)"},
    {"certificate verify failed",
     "the server's certificate is not signed by the root certificate the address names (sslrootcert)"},
};

// The library's accounts of the failure, one for each address it tried, without the hints it
// indents under them.
QStringList accountsOf(const QString &message)
{
    QStringList accounts;
    for (const QString &line : message.split(QLatin1Char('\n'))) {
        // Lines that begin with a tab are the library's hints, and blank lines carry nothing; both
        // are dropped, and each kept line is trimmed.
        if (!line.startsWith(QLatin1Char('\t')) && !line.trimmed().isEmpty())
            accounts.append(line.trimmed());
    }
    return accounts;
}

QString causeOf(QString account)
{
    // The lazy prefix ends at the first " failed: ", so 'connection to server at "h" (::1), port
    // 5432 failed: Connection refused' becomes "Connection refused".
    static const QRegularExpression place(QStringLiteral("^.*? failed: "));
    static const QRegularExpression severity(QStringLiteral("^(FATAL|ERROR|PANIC):\\s+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    account.remove(place);
    account.remove(severity);
    // Runs of whitespace, line breaks included, become one space before the causes are looked up.
    account.replace(blanks, QStringLiteral(" "));
    for (const Cause &cause : KnownCauses) {
        if (account.contains(QLatin1String(cause.says), Qt::CaseInsensitive))
            return QString::fromLatin1(cause.meaning);
    }
    // Trailing periods are cut because unreachable adds its own, which would otherwise double.
    while (account.endsWith(QLatin1Char('.')))
        account.chop(1);
    return account;
}

} // namespace

QString ServerWords::oneSentence(const QString &clientMessage)
{
    // An address with several network addresses (localhost: ::1 and 127.0.0.1) is told once
    // for each; the one that got furthest says most.
    const QStringList accounts = accountsOf(clientMessage);
    // A message of only hints or blanks has no accounts, so the whole text is used.
    if (accounts.isEmpty())
        return causeOf(clientMessage);
    for (const QString &account : accounts) {
        const QString cause = causeOf(account);
        if (cause != QLatin1String(NothingThere))
            return cause;
    }
    return causeOf(accounts.first());
}

QString ServerWords::unreachable(const QString &server, const QString &clientMessage)
{
    return QStringLiteral("The database server %1 cannot be reached: %2.").arg(server, oneSentence(clientMessage));
}

QString ServerWords::connectionLost(const QString &server)
{
    return QStringLiteral("The connection to the database server %1 was lost. Check the network and the server, "
                          "then try again.")
        .arg(server);
}

QString ServerWords::stalled(const QString &server, std::chrono::milliseconds waited)
{
    // Half a second is added before truncating, so the count rounds to the nearest second: 1499 ms
    // gives 1 and 1500 ms gives 2. Anything under half a second would give 0, which qMax raises to
    // 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited + std::chrono::milliseconds(500));
    return QStringLiteral("The database server %1 did not answer for %2 seconds. Check the network and the server, "
                          "then try again.")
        .arg(server)
        .arg(qMax<qint64>(1, seconds.count()));
}

QString ServerWords::noRights(const QString &server)
{
    return QStringLiteral("The database server %1 does not let this user read Kelvora's data. Ask the server's "
                          "administrator to grant the user the rights on the database's tables.")
        .arg(server);
}

QString ServerWords::readOnly(const QString &server)
{
    return QStringLiteral("The database server %1 lets this user read Kelvora's data but not change it; nothing was "
                          "saved. Ask the server's administrator for the rights to write.")
        .arg(server);
}

QString ServerWords::notSetUp(const QString &server)
{
    return QStringLiteral("The database %1 holds no Kelvora data. Set it up first with: "
                          "Kelvora --create-server-database ADDRESS")
        .arg(server);
}

QString ServerWords::anotherProgram(const QString &server)
{
    return QStringLiteral("The database %1 holds another program's tables, not Kelvora's. Check the database name in "
                          "the address.")
        .arg(server);
}

} // namespace store
