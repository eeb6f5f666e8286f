/*
 * Reads the program's SQL scripts from Qt resources under :/db/, and turns a views script into one
 * DROP VIEW statement for each view it creates.
 */
#include "store/DataVersion.h"

#include <QFile>
#include <QRegularExpression>

namespace store {

QString schemaResource(const QString &name)
{
    QFile file(QStringLiteral(":/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList droppingViewsOf(const QString &viewsSql)
{
    // Matches only a CREATE VIEW at the start of a line, and keeps the name quoted or bare as it
    // is written.
    static const QRegularExpression createView(QStringLiteral("^CREATE VIEW (\"[^\"]+\"|\\w+) AS"),
                                               QRegularExpression::MultilineOption);
    QStringList statements;
    for (const QRegularExpressionMatch &match : createView.globalMatch(viewsSql))
        statements.append(QStringLiteral("DROP VIEW IF EXISTS ") + match.captured(1));
    return statements;
}

} // namespace store
