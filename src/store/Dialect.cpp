#include "store/Dialect.h"

#include "store/Database.h"

namespace store::Dialect {

QString yearOf(const QString &column)
{
    if (Database::onServer())
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(column);
    return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(column);
}

QString estatesInStoredOrder(const QString &columns)
{
    // A file keeps its rows in key order; read without an index, no sort is needed.
    if (Database::onServer())
        return QStringLiteral("SELECT %1 FROM EMLAK E ORDER BY E.EMLAK_ID").arg(columns);
    return QStringLiteral("SELECT %1 FROM EMLAK E NOT INDEXED").arg(columns);
}

QString holdingTheReadRows()
{
    return Database::onServer() ? QStringLiteral(" FOR UPDATE") : QString();
}

} // namespace store::Dialect
