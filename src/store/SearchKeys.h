#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace store {

// Places and names are searched by folded keys kept beside them in the database (EMLAK.IL_KEY,
// EMLAK.ILCE_KEY, MUSTERI.ISIM_KEY, MUSTERI.SOYAD_KEY), so that a search stays an index lookup.
//
// How the keys stay right: a change of the text (an insert, or an update that changes it) clears
// its key through triggers of the database file itself, plain SQL that works for any program
// writing the file. A connection that attach() prepared refills every cleared key at once, by
// temporary triggers of its own calling search_key(). The program's connection is prepared when
// it opens, so every write through it keeps the keys right, whatever the statement; a key that
// another program left cleared is refilled when the program next opens the file, and searches
// fold a cleared key's text on the spot until then. The file's own triggers do not call
// search_key() themselves: a program without the function (the sqlite3 shell, a backup tool)
// could then write no estate or customer at all.
class SearchKeys {
public:
    // The key of a text: letter case folded as Unicode does it for every language (ß is ss,
    // final sigma is sigma), compatibility forms unified, accents and other marks dropped,
    // Latin letters without a decomposition written as ASCII letters (ı is i, ł is l, ø is o).
    // The same for every locale: İ, I, ı and i all give i. Blanks are kept as they are.
    static QString fold(const QString &text);
    // The key column's value for a text column's value: the fold, or NULL for NULL.
    static QVariant keyOf(const QVariant &text);

    // Gives `db` the SQL function search_key(text) (the same fold) and the temporary triggers
    // that refill cleared keys. Throws StoreError.
    static void attach(sqlite3 *db);

    // On a prepared connection: makes every key anew when the file's keys were made by another
    // Unicode folding (another ICU version), otherwise fills every cleared key of a text. Writes
    // only when there is something to make. Throws StoreError.
    static void bringUpToDate(sqlite3 *db);
    // The ICU library and Unicode version the fold comes from.
    static QByteArray folding();
    // Notes in a new database that its keys are this program's folding.
    static void noteFolding(sqlite3 *db);
};

} // namespace store
