/*
 * Answers the main window's opening checks with one fixed existence query for each check, each
 * query stopping at the first row.
 */
#include "store/OpeningChecks.h"

#include "store/Database.h"

namespace store {

namespace {

QString checkText(OpeningCheck check)
{
    switch (check) {
    case OpeningCheck::ForRent:
        // The type text has to match what EMLAKTIPI holds exactly, as in "For Rent".
        return QStringLiteral("SELECT 1 FROM EMLAK WHERE EMLAKTIPI = 'For Rent' LIMIT 1");
    case OpeningCheck::ForSale:
        return QStringLiteral("SELECT 1 FROM EMLAK WHERE EMLAKTIPI = 'For Sale' LIMIT 1");
    case OpeningCheck::AnyEstate:
        return QStringLiteral("SELECT 1 FROM EMLAK LIMIT 1");
    case OpeningCheck::AnyReportEntry:
        return QStringLiteral("SELECT 1 FROM REPORT LIMIT 1");
    }
    return QString();
}

} // namespace

bool OpeningChecks::passes(OpeningCheck check)
{
    return Database::hasRows(checkText(check));
}

} // namespace store
