/*
 * Reads an old database through LegacySource, checks and converts its rows, and writes them into
 * an empty target database in one transaction, producing an ImportReport. Importer::run takes
 * fixed steps. It checks the target and the tables, then reads each table into memory, skipping
 * rows with no key, a repeated key or stray characters. It then chooses the locale for amount and
 * date texts, converts prices, dates and types, drops rows whose keys exceed the old AutoNumber
 * counters, and locates picture files. A trial write that is not committed counts what the
 * database accepts and lists what it refuses. Only a run that is not a check, and that has no
 * problems or may skip bad rows, copies picture files and writes again with a commit.
 */
#include "legacy/LegacyImport.h"

#include "legacy/AmountFormats.h"
#include "legacy/LegacyValues.h"
#include "legacy/OldTables.h"
#include "shell/PicturesFolder.h"
#include "shell/Regional.h"
#include "store/Database.h"
#include "store/ImportedRows.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace legacy {

using store::ImportedRows;

namespace {

using namespace oldtables;

// Matches a refusal such as length(name) <= 50 and captures the column name and the limit, which
// refusalReason puts into words.
const QRegularExpression LengthRule(QStringLiteral(R"(length\((\w+)\)\s*<=\s*(\d+))"));

// Progress is reported every 1000 ticks rather than every row, to keep callbacks few.
constexpr qint64 ProgressStep = 1000;
// The estates the report shows before anything is written.
constexpr qsizetype FirstEstatesShown = 10;

// row is the position in the old table, counted from 1, and it names the link in messages because
// links have no key.
struct LinkRow {
    qint64 row = 0;
    qint64 estate = 0;
    qint64 customer = 0;
};

struct PictureRow {
    qint64 id = 0;
    qint64 estate = 0;
    QString name;
};

struct ReportRow {
    qint64 row = 0;
    store::ReportEntry entry;
};

using ColumnTexts = QList<std::pair<QString, QString>>;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A picture record must name a file in the Pictures folder, never a path elsewhere.
bool isPlainFileName(const QString &name)
{
    // Rejects empty names, "." and "..", any slash or backslash, and control characters, so the
    // name can only denote an entry directly inside the Pictures folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The database's refusal of a row in the user's words: which value is too long.
QString refusalReason(const QString &refusal, const ColumnTexts &values)
{
    // On a match, finds the named column case-insensitively among the values and compares its
    // length with the limit. For example, length(adres) <= 50 against a 63-character ADRES gives
    // "ADRES is 63 characters long … at most 50". A length rule for a column not among the values,
    // or any other refusal, falls back to the database's own text.
    const QRegularExpressionMatch match = LengthRule.match(refusal);
    if (match.hasMatch()) {
        for (const auto &[column, value] : values) {
            if (column.compare(match.captured(1), Qt::CaseInsensitive) == 0)
                return QStringLiteral("%1 is %2 characters long, Kelvora keeps at most %3: %4")
                    .arg(column)
                    .arg(LegacyValues::characters(value))
                    .arg(match.captured(2), quoted(value));
        }
    }
    return QStringLiteral("refused by Kelvora's database: %1").arg(refusal);
}

// A character no keyboard types and no text box keeps: a control character, a lone half of a
// surrogate pair, a code point Unicode does not assign. Damaged bytes read as text show so.
std::optional<char32_t> strayCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::category(code) == QChar::Other_NotAssigned)
                return code;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Surrogate
            || category == QChar::Other_NotAssigned || c.isNonCharacter())
            return c.unicode();
    }
    return std::nullopt;
}

// Keeps the raw price Field until the locale is chosen; estate already holds the texts, with its
// price left empty.
struct OldEstate {
    qint64 row = 0;
    qint64 id = 0;
    Field price;
    store::ImportedEstate estate;
};

// Keeps the raw date and price Fields for convertReports, which reads them once the locale is
// known.
struct OldReport {
    qint64 row = 0;
    Field date;
    Field price;
    store::ReportEntry entry;
};

class Importer {
public:
    // Keeps references to the source, options and callback, so they must outlive the Importer;
    // LegacyImport::run builds it as a temporary for exactly one call.
    Importer(LegacySource &source, const ImportOptions &options, const LegacyImport::Progress &progress)
        : m_source(source)
        , m_options(options)
        , m_progress(progress)
    {}

    ImportReport run(QList<PictureFile> *pictureFiles)
    {
        m_report.file = m_options.file;
        m_report.kind = m_source.kind();
        m_report.target = store::Database::shownLocation();
        m_report.picturesGiven = !m_options.picturesFolder.isEmpty();
        // Resolved before anything is read, so a missing Pictures folder stops the run at once.
        const QString oldPictures = oldPicturesFolder();
        // This early check saves reading a whole file into a database that holds rows. write()
        // checks again inside its transaction.
        LegacyImport::checkTargetIsEmpty();
        checkTables();
        for (const QString &table : LegacyImport::tables()) {
            // A negative row count is clamped to 0. Each declared row is ticked up to three times:
            // once when read, once in the trial write and once in the kept write.
            const qint64 declared = qMax<qint64>(0, m_source.rowCount(table));
            m_report.table(table).declared = declared;
            m_total += 3 * declared;
        }
        readCounters();
        readEstates();
        readCustomers();
        readLinks();
        readPictures();
        readReports();
        // Taken after every table is read, so the list covers the reader's errors in all of them.
        m_report.readErrors = m_source.readErrors();
        // Must follow every read, because the choice rests on all price texts. The conversions
        // after it need the chosen locale.
        chooseAmountFormat();
        convertEstates();
        convertReports();
        checkKeysAgainstCounters();
        if (!oldPictures.isEmpty())
            findPictureFiles(oldPictures);

        // The trial write fills the counts, the refusals, the notes and the preview without
        // committing, so a check and a refusal report what a real import would do.
        write(false);
        if (m_options.checkOnly) {
            m_report.outcome = ImportReport::Outcome::Checked;
            return finished();
        }
        // hasProblems counts the read errors and every skipped row, those the trial write refused
        // included.
        if (m_report.hasProblems() && !m_options.skipBadRows) {
            m_report.outcome = ImportReport::Outcome::Refused;
            return finished();
        }
        // If copying or the committed write throws, each newly made picture file is handed to
        // takeBack before the exception goes on.
        try {
            if (m_options.copyPictureFiles)
                copyPictureFiles();
            write(true);
        } catch (...) {
            for (const PicturesFolder::Kept &kept : m_keptFiles)
                PicturesFolder::takeBack(kept);
            throw;
        }
        // When the importer copies no files itself, the caller receives the pairs of source file
        // and stored name to copy.
        if (pictureFiles && !m_options.copyPictureFiles)
            *pictureFiles = m_pictureFiles;
        m_report.outcome = ImportReport::Outcome::Imported;
        nextKeys();
        return finished();
    }

private:
    QString oldPicturesFolder() const
    {
        if (m_options.picturesFolder.isEmpty())
            return QString();
        // Pictures live in a Pictures subfolder of the given folder; without it the run fails
        // instead of importing no pictures.
        const QString folder = QDir(m_options.picturesFolder).filePath(QStringLiteral("Pictures"));
        if (!QFileInfo(folder).isDir())
            throw LegacyError(QStringLiteral("There is no Pictures folder in %1.")
                                  .arg(QDir::toNativeSeparators(m_options.picturesFolder)));
        return folder;
    }

    void checkTables()
    {
        QStringList missing;
        // All missing tables are gathered, so one error names every one of them.
        for (const QString &table : LegacyImport::tables()) {
            if (!m_source.hasTable(table))
                missing.append(table);
        }
        if (!missing.isEmpty())
            throw LegacyError(QStringLiteral("%1 holds no listings of Kelvora: the table(s) %2 are missing.")
                                  .arg(QFileInfo(m_options.file).fileName(), missing.join(QStringLiteral(", "))));
    }

    void readCounters()
    {
        // Each counter is optional; an empty counter turns off the key check for its table in
        // checkKeysAgainstCounters.
        m_estateCounter = m_source.keyCounter(Estates, EstateColumns.at(0));
        m_customerCounter = m_source.keyCounter(Customers, CustomerColumns.at(0));
        m_pictureCounter = m_source.keyCounter(Pictures, PictureColumns.at(0));
    }

    void tick()
    {
        ++m_done;
        // m_done can pass m_total when more rows are read than declared; qMin keeps the reported
        // done at or below total.
        if (m_progress && m_done % ProgressStep == 0)
            m_progress(qMin(m_done, m_total), m_total);
    }

    void skip(const QString &what, const QString &reason)
    {
        m_report.skipped.append(what + QStringLiteral(": ") + reason);
    }

    // The text of a value; a text no keyboard writes marks the row as damaged.
    QString text(const Field &field, const QString &column, QStringList &stray) const
    {
        // Every column is checked even after a first stray character, so the reason lists every
        // damaged column. The code point is padded to 4 hex digits: 1 shows as U+0001.
        const QString value = LegacyValues::text(field);
        if (const auto c = strayCharacter(value))
            stray.append(QStringLiteral("%1 holds a character no text is written with (U+%2): %3")
                             .arg(column)
                             .arg(quint32(*c), 4, 16, QLatin1Char('0'))
                             .arg(quoted(value)));
        return value;
    }

    template <typename Convert>
    void readTable(const QString &table, const QStringList &columns, Convert convert)
    {
        // counts.read doubles as the position of the row, counted from 1, that is passed to
        // convert.
        auto rows = m_source.rows(table, columns);
        ImportReport::Table &counts = m_report.table(table);
        while (rows->next()) {
            ++counts.read;
            convert(*rows, counts.read);
            tick();
        }
    }

    void readEstates()
    {
        QSet<qint64> seen;
        readTable(Estates, EstateColumns, [&](const LegacyRows &row, qint64 number) {
            const auto key = LegacyValues::key(row.field(0));
            if (!key)
                return skip(QStringLiteral("EMLAK row %1").arg(number), QStringLiteral("it has no estate number"));
            // Raised before the repeat and stray checks, so even a skipped row's key moves the
            // numbering of new rows past it.
            m_highestEstate = qMax(m_highestEstate, *key);
            const QString what = QStringLiteral("EMLAK %1").arg(*key);
            if (seen.contains(*key))
                return skip(what, QStringLiteral("a second row with the same estate number"));
            seen.insert(*key);
            QStringList stray;
            OldEstate old{number, *key, row.field(2), {}};
            old.estate = {*key,
                          text(row.field(1), QStringLiteral("EMLAKTIPI"), stray),
                          std::nullopt,
                          text(row.field(3), QStringLiteral("PARABIRIMI"), stray),
                          text(row.field(4), QStringLiteral("ACIKLAMA"), stray),
                          text(row.field(5), QStringLiteral("ADRES"), stray),
                          text(row.field(6), QStringLiteral("IL"), stray),
                          text(row.field(7), QStringLiteral("ILCE"), stray)};
            if (!stray.isEmpty())
                return skip(what, stray.join(QStringLiteral("; ")));
            // Only prices stored as text join m_priceTexts, the sample the format choice is made
            // from.
            if (old.price.kind == Field::Kind::Text)
                m_priceTexts.append(old.price.text);
            m_oldEstates.push_back(std::move(old));
        });
    }

    void readCustomers()
    {
        QSet<qint64> seen;
        readTable(Customers, CustomerColumns, [&](const LegacyRows &row, qint64 number) {
            const auto key = LegacyValues::key(row.field(0));
            if (!key)
                return skip(QStringLiteral("MUSTERI row %1").arg(number), QStringLiteral("it has no customer number"));
            m_highestCustomer = qMax(m_highestCustomer, *key);
            const QString what = QStringLiteral("MUSTERI %1").arg(*key);
            if (seen.contains(*key))
                return skip(what, QStringLiteral("a second row with the same customer number"));
            seen.insert(*key);
            QStringList stray;
            store::CustomerRecord customer{*key,
                                           text(row.field(1), QStringLiteral("ISIM"), stray),
                                           text(row.field(2), QStringLiteral("SOYAD"), stray),
                                           text(row.field(3), QStringLiteral("ADRES"), stray),
                                           text(row.field(4), QStringLiteral("ADRES2"), stray),
                                           text(row.field(5), QStringLiteral("TELEFON1"), stray),
                                           text(row.field(6), QStringLiteral("TELEFON2"), stray)};
            if (!stray.isEmpty())
                return skip(what, stray.join(QStringLiteral("; ")));
            m_customers.push_back(customer);
        });
    }

    void readLinks()
    {
        // Links have no key of their own and no repeat check here; both keys raise the highest
        // numbers even when the row is skipped. writeLinks settles a second link for the same
        // estate.
        readTable(Links, LinkColumns, [&](const LegacyRows &row, qint64 number) {
            const auto estate = LegacyValues::key(row.field(0));
            const auto customer = LegacyValues::key(row.field(1));
            if (estate)
                m_highestEstate = qMax(m_highestEstate, *estate);
            if (customer)
                m_highestCustomer = qMax(m_highestCustomer, *customer);
            if (!estate || !customer)
                return skip(QStringLiteral("MUSTERI_EMLAK row %1").arg(number),
                            QStringLiteral("it lacks the estate number or the customer number"));
            m_links.push_back({number, *estate, *customer});
        });
    }

    void readPictures()
    {
        QSet<qint64> seen;
        readTable(Pictures, PictureColumns, [&](const LegacyRows &row, qint64 number) {
            const auto key = LegacyValues::key(row.field(0));
            if (!key)
                return skip(QStringLiteral("RESIM row %1").arg(number), QStringLiteral("it has no record number"));
            m_highestPicture = qMax(m_highestPicture, *key);
            const QString what = QStringLiteral("RESIM %1").arg(*key);
            const auto estate = LegacyValues::key(row.field(1));
            // The pictured estate is tracked apart from m_highestEstate because
            // checkKeysAgainstCounters does not hold it to the estate counter.
            if (estate)
                m_highestPicturedEstate = qMax(m_highestPicturedEstate, *estate);
            if (seen.contains(*key))
                return skip(what, QStringLiteral("a second row with the same record number"));
            seen.insert(*key);
            if (!estate)
                return skip(what, QStringLiteral("it names no estate"));
            QStringList stray;
            const QString name = text(row.field(2), QStringLiteral("RESIM"), stray);
            if (!stray.isEmpty())
                return skip(what, stray.join(QStringLiteral("; ")));
            // Tested after the stray check, so the name already holds no stray control characters.
            if (!isPlainFileName(name))
                return skip(what,
                            QStringLiteral("%1 is not the name of a file in the Pictures folder").arg(quoted(name)));
            m_pictures.push_back({*key, *estate, name});
        });
    }

    void readReports()
    {
        // Report rows have no key; they are named by their position and, once read, by their date.
        readTable(Reports, ReportColumns, [&](const LegacyRows &row, qint64 number) {
            QStringList stray;
            OldReport old{number, row.field(0), row.field(5), {}};
            old.entry.address = text(row.field(1), QStringLiteral("Address"), stray);
            old.entry.type = text(row.field(2), QStringLiteral("Type"), stray);
            old.entry.city = text(row.field(3), QStringLiteral("City"), stray);
            old.entry.state = text(row.field(4), QStringLiteral("State"), stray);
            if (!stray.isEmpty())
                return skip(QStringLiteral("REPORT row %1").arg(number), stray.join(QStringLiteral("; ")));
            if (old.price.kind == Field::Kind::Text)
                m_priceTexts.append(old.price.text);
            m_oldReports.push_back(std::move(old));
        });
    }

    // The locale amounts and dates written as texts are read in: the one the user named, or
    // the one format under which every amount text of the file reads.
    void chooseAmountFormat()
    {
        // A locale the user named is used even if amounts do not read under it;
        // suggestAnotherFormat only adds advice to the report.
        if (m_options.locale) {
            m_locale = *m_options.locale;
            m_report.amounts = QStringLiteral("Amounts written as texts are read as %1 writes them (%2), as asked.")
                                   .arg(m_locale.name(), AmountFormats::example(m_locale));
            suggestAnotherFormat();
            return;
        }
        // Otherwise AmountFormats::find chooses from the price texts, given the system locale.
        // When it finds no locale, its refusal ends the whole import.
        const AmountFormats::Finding finding = AmountFormats::find(m_priceTexts, QLocale());
        if (!finding.locale)
            throw LegacyError(finding.refusal);
        m_locale = *finding.locale;
        // The wording depends on whether any non-blank amount text exists. With none, the locale
        // matters only for dates.
        bool anyText = false;
        for (const QString &t : m_priceTexts)
            anyText = anyText || !t.trimmed().isEmpty();
        m_report.amounts =
            anyText ? QStringLiteral("Amounts written as texts are read as %1 writes them (%2): every one of them "
                                     "reads so, and no other format reads any of them differently.")
                          .arg(m_locale.name(), AmountFormats::example(m_locale))
                    : QStringLiteral("No amounts are written as texts; dates written as texts are read as %1 writes "
                                     "them.")
                          .arg(m_locale.name());
    }

    // When amounts do not read as the user said, the format under which all of them read, if any.
    void suggestAnotherFormat()
    {
        // Counts the non-blank texts that do not read under the user's locale. For example, 3 give
        // " 3 of them do not read so."
        qsizetype unread = 0;
        for (const QString &t : m_priceTexts) {
            if (!t.trimmed().isEmpty() && !AmountFormats::read(t, m_locale))
                ++unread;
        }
        if (unread == 0)
            return;
        m_report.amounts += QStringLiteral(" %1 of them do not read so.").arg(unread);
        // If some format reads every text, the report names it as the --locale to use.
        const AmountFormats::Finding finding = AmountFormats::find(m_priceTexts, m_locale);
        if (finding.locale)
            m_report.amounts += QStringLiteral(" Every one of them reads as %1 writes amounts (%2): import with "
                                               "--locale %1, or leave the locale to the file.")
                                    .arg(finding.locale->name(), AmountFormats::example(*finding.locale));
    }

    // The first estate with a word fixes its shownAs entry, and later ones only add to the count.
    void countType(const QString &word, const std::optional<QString> &shownAs)
    {
        for (ImportReport::Type &t : m_report.types) {
            if (t.word == word) {
                ++t.estates;
                return;
            }
        }
        m_report.types.append({word, 1, shownAs.value_or(QString())});
    }

    void convertEstates()
    {
        for (OldEstate &old : m_oldEstates) {
            const QString what = QStringLiteral("EMLAK %1").arg(old.id);
            // An unreadable price skips the estate before its type is counted, so skipped estates
            // stay out of the types list.
            const PriceValue price = LegacyValues::price(old.price, m_locale);
            if (!price.readable) {
                skip(what, QStringLiteral("the price %1 is not an amount (read as %2 writes amounts)")
                               .arg(quoted(LegacyValues::text(old.price)), m_locale.name()));
                continue;
            }
            old.estate.price = price.amount;
            const QString word = old.estate.type;
            // typeOf gives the mapped type or nothing. An unmapped estate keeps its old word and
            // gets a note.
            const auto type = m_options.types.typeOf(word);
            countType(word, type);
            if (type)
                old.estate.type = *type;
            else
                m_report.notes.append(
                    QStringLiteral("%1: its type %2 is neither For Rent nor For Sale; only Search finds it")
                        .arg(what, quoted(word)));
            m_estates.push_back(old.estate);
        }
    }

    void convertReports()
    {
        for (OldReport &old : m_oldReports) {
            const QString what = QStringLiteral("REPORT row %1").arg(old.row);
            // The date is read first. A row with a bad date is named only by its position; once
            // the date reads, messages add it in ISO form.
            const auto date = LegacyValues::date(old.date, m_locale);
            if (!date) {
                skip(what, QStringLiteral("the date %1 is not a date").arg(quoted(LegacyValues::text(old.date))));
                continue;
            }
            const PriceValue price = LegacyValues::price(old.price, m_locale);
            if (!price.readable) {
                skip(what + QStringLiteral(" (%1)").arg(date->toString(Qt::ISODate)),
                     QStringLiteral("the price %1 is not an amount (read as %2 writes amounts)")
                         .arg(quoted(LegacyValues::text(old.price)), m_locale.name()));
                continue;
            }
            old.entry.dateRemoved = *date;
            old.entry.price = price.amount;
            if (const auto type = m_options.types.typeOf(old.entry.type))
                old.entry.type = *type;
            else
                m_report.notes.append(
                    QStringLiteral("%1 (%2): its type %3 is neither For Rent nor For Sale; the monthly report does "
                                   "not show it")
                        .arg(what, date->toString(Qt::ISODate), quoted(old.entry.type)));
            m_reports.push_back({old.row, old.entry});
        }
    }

    // A key above the number the table's AutoNumber has given was never given: the row is damaged.
    void checkKeysAgainstCounters()
    {
        // Without a counter no key is beyond it. For example, with counter 120, estate 130 is
        // skipped and estate 120 is kept.
        const auto beyond = [](const std::optional<qint64> &counter, qint64 key) { return counter && key > *counter; };
        const auto reason = [](const QString &number, qint64 counter) {
            return QStringLiteral("its %1 is above the highest the old database has given (%2): the row is damaged")
                .arg(number)
                .arg(counter);
        };
        const QString estateNumber = QStringLiteral("estate number");
        const QString customerNumber = QStringLiteral("customer number");
        // Runs on the converted estates, so an estate already skipped for its price is not
        // reported a second time.
        std::erase_if(m_estates, [&](const store::ImportedEstate &e) {
            if (!beyond(m_estateCounter, e.id))
                return false;
            skip(QStringLiteral("EMLAK %1").arg(e.id), reason(estateNumber, *m_estateCounter));
            return true;
        });
        std::erase_if(m_customers, [&](const store::CustomerRecord &c) {
            if (!beyond(m_customerCounter, c.id))
                return false;
            skip(QStringLiteral("MUSTERI %1").arg(c.id), reason(customerNumber, *m_customerCounter));
            return true;
        });
        // The estate key is tested first, so a link with both keys beyond their counters is listed
        // with one reason.
        std::erase_if(m_links, [&](const LinkRow &l) {
            const QString what = QStringLiteral("MUSTERI_EMLAK row %1").arg(l.row);
            if (beyond(m_estateCounter, l.estate)) {
                skip(what, reason(estateNumber, *m_estateCounter));
                return true;
            }
            if (beyond(m_customerCounter, l.customer)) {
                skip(what, reason(customerNumber, *m_customerCounter));
                return true;
            }
            return false;
        });
        std::erase_if(m_pictures, [&](const PictureRow &p) {
            if (!beyond(m_pictureCounter, p.id))
                return false;
            skip(QStringLiteral("RESIM %1").arg(p.id), reason(QStringLiteral("record number"), *m_pictureCounter));
            return true;
        });
        // A key above the counter was never given: it does not move the numbering of new rows. The
        // estate a picture record names is not held to the counter: compacting an old file sets
        // the counter back to its highest estate, and a closed listing's pictures name a higher one.
        if (m_estateCounter)
            m_highestEstate = qMin(m_highestEstate, *m_estateCounter);
        if (m_customerCounter)
            m_highestCustomer = qMin(m_highestCustomer, *m_customerCounter);
        if (m_pictureCounter)
            m_highestPicture = qMin(m_highestPicture, *m_pictureCounter);
        // Applied after the clamps. For example, with counter 120, rows up to 130 and a picture
        // naming estate 140, new estates number after 140.
        m_highestEstate = qMax(m_highestEstate, m_highestPicturedEstate);
    }

    // Old files were made on Windows, where names do not depend on letter case.
    static QHash<QString, QString> filesByFoldedName(const QString &folder)
    {
        // Keys are case-folded names. If two files fold alike, the later one in the listing wins.
        QHash<QString, QString> files;
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names)
            files.insert(name.toCaseFolded(), name);
        return files;
    }

    void findPictureFiles(const QString &oldFolder)
    {
        const QHash<QString, QString> present = filesByFoldedName(oldFolder);
        for (const PictureRow &picture : m_pictures) {
            const QString what =
                QStringLiteral("%1 (RESIM %2, estate %3)").arg(picture.name).arg(picture.id).arg(picture.estate);
            // The exact name is tried first; the case-folded lookup is only a fallback.
            QString file = QDir(oldFolder).filePath(picture.name);
            if (!QFileInfo(file).isFile()) {
                const QString other = present.value(picture.name.toCaseFolded());
                if (other.isEmpty()) {
                    m_report.missingPictures.append(what);
                    continue;
                }
                file = QDir(oldFolder).filePath(other);
            }
            m_pictureSources.insert(picture.id, file);
            // Counts files found, for the check and refused reports; copyPictureFiles counts again
            // from zero as it actually copies.
            ++m_report.copiedPictures;
        }
    }

    void copyPictureFiles()
    {
        m_report.copiedPictures = 0;
        for (PictureRow &picture : m_pictures) {
            // Records whose file was not found have no source and are passed over.
            const QString file = m_pictureSources.value(picture.id);
            if (file.isEmpty())
                continue;
            const QString what =
                QStringLiteral("%1 (RESIM %2, estate %3)").arg(picture.name).arg(picture.id).arg(picture.estate);
            try {
                // keep may store the file under a new name when a different file of that name is
                // there. Only newly made files are remembered for takeBack, and the record takes
                // the stored name for the committed write.
                const PicturesFolder::Kept kept = PicturesFolder::keep(file);
                if (kept.newFile)
                    m_keptFiles.append(kept);
                ++m_report.copiedPictures;
                if (kept.name != QFileInfo(file).fileName())
                    m_report.renamedPictures.append(
                        QStringLiteral("%1 is stored as %2: a different picture of that name is there")
                            .arg(what, kept.name));
                picture.name = kept.name;
                // Copying many large pictures takes a while; the reader is not stuck.
                if (m_progress)
                    m_progress(qMin(m_done, m_total), m_total);
            } catch (const PicturesFolder::Failure &failure) {
                // A copy failure becomes a LegacyError; the catch in run answers it by taking back
                // the files kept so far.
                throw LegacyError(
                    QStringLiteral("The picture %1 could not be copied: %2").arg(what, failure.message()));
            }
        }
    }

    // Writes every row in one transaction, kept or (a trial) undone. The database's own rules
    // refuse what it cannot hold; those rows are listed, and the rows that depend on them follow.
    void write(bool keep)
    {
        // During the trial, refusals, notes and the preview are recorded. The kept write records
        // none of these, since the trial already listed them.
        m_writing = keep;
        // Counts are reset so the kept write does not add to the trial's counts.
        for (ImportReport::Table &t : m_report.tables)
            t.imported = 0;
        m_writtenEstates.clear();
        m_writtenCustomers.clear();
        // Only the kept write fills the list of picture files, so only it clears the list.
        if (keep)
            m_pictureFiles.clear();
        try {
            store::Transaction transaction;
            // Checked again inside the transaction, just before rows go in.
            LegacyImport::checkTargetIsEmpty();
            ImportedRows rows;
            writeEstates(rows);
            writeCustomers(rows);
            writeLinks(rows);
            writePictures(rows);
            writeReports(rows);
            // Passes the highest keys so rows added later are numbered after them.
            rows.continueKeysAfter(m_highestEstate, m_highestCustomer, m_highestPicture);
            if (keep)
                transaction.commit();
        } catch (const store::StoreError &error) {
            // Store errors become a LegacyError carrying the database's message; other exceptions
            // pass through.
            throw LegacyError(QStringLiteral("Kelvora's database could not be written: %1").arg(error.message()));
        }
    }

    // Counts a written row, or lists the refused one (once: the trial lists it).
    bool written(const QString &table, const QString &what, const std::optional<QString> &refusal,
                 const ColumnTexts &values)
    {
        // Every attempted row ticks once per write pass, whether accepted or refused.
        tick();
        if (refusal) {
            if (!m_writing)
                skip(what, refusalReason(*refusal, values));
            return false;
        }
        ++m_report.table(table).imported;
        return true;
    }

    void note(const QString &text)
    {
        if (!m_writing)
            m_report.notes.append(text);
    }

    void writeEstates(ImportedRows &rows)
    {
        for (const store::ImportedEstate &e : m_estates) {
            const ColumnTexts texts = {
                {QStringLiteral("EMLAKTIPI"), e.type},   {QStringLiteral("PARABIRIMI"), e.currency},
                {QStringLiteral("ACIKLAMA"), e.details}, {QStringLiteral("ADRES"), e.address},
                {QStringLiteral("IL"), e.state},         {QStringLiteral("ILCE"), e.city}};
            // Only accepted estates enter m_writtenEstates, which decides which links may be
            // written.
            if (written(Estates, QStringLiteral("EMLAK %1").arg(e.id), rows.addEstate(e), texts)) {
                m_writtenEstates.insert(e.id);
                // The preview takes the first 10 estates the trial accepts, in the order they were
                // read.
                if (!m_writing && m_report.firstEstates.size() < FirstEstatesShown)
                    m_report.firstEstates.append(shownEstate(e));
            }
        }
    }

    static QString shownEstate(const store::ImportedEstate &e)
    {
        // Empty parts of the address, city and state are left out of the place. For example: EMLAK
        // 7  For Rent  <price>  Main St, Town.
        const QString price = e.price ? shell::Regional::currencyText(*e.price) : QStringLiteral("(no price)");
        QStringList place;
        for (const QString &part : {e.address, e.city, e.state}) {
            if (!part.isEmpty())
                place.append(part);
        }
        return QStringLiteral("EMLAK %1  %2  %3  %4").arg(e.id).arg(e.type, price, place.join(QStringLiteral(", ")));
    }

    void writeCustomers(ImportedRows &rows)
    {
        for (const store::CustomerRecord &c : m_customers) {
            const ColumnTexts texts = {{QStringLiteral("ISIM"), c.firstName},  {QStringLiteral("SOYAD"), c.lastName},
                                       {QStringLiteral("ADRES"), c.address},   {QStringLiteral("ADRES2"), c.address2},
                                       {QStringLiteral("TELEFON1"), c.phone1}, {QStringLiteral("TELEFON2"), c.phone2}};
            if (written(Customers, QStringLiteral("MUSTERI %1").arg(c.id), rows.addCustomer(c), texts))
                m_writtenCustomers.insert(c.id);
        }
    }

    void writeLinks(ImportedRows &rows)
    {
        // The first accepted link of an estate wins; a later link for the same estate is left out,
        // naming the customer already linked.
        QHash<qint64, qint64> customerOf;
        for (const LinkRow &link : m_links) {
            const QString what = QStringLiteral("MUSTERI_EMLAK row %1 (estate %2, customer %3)")
                                     .arg(link.row)
                                     .arg(link.estate)
                                     .arg(link.customer);
            // Left-out links tick like written ones so progress keeps pace, and their reason is
            // listed only in the trial.
            const auto leftOut = [&](const QString &reason) {
                tick();
                if (!m_writing)
                    skip(what, reason);
            };
            // Reasons are tried in order: estate not written, customer not written, estate already
            // linked, and last the database's own refusal.
            if (!m_writtenEstates.contains(link.estate)) {
                leftOut(QStringLiteral("estate %1 is not imported").arg(link.estate));
            } else if (!m_writtenCustomers.contains(link.customer)) {
                leftOut(QStringLiteral("customer %1 is not imported").arg(link.customer));
            } else if (customerOf.contains(link.estate)) {
                leftOut(QStringLiteral("estate %1 has a customer already (customer %2)")
                            .arg(link.estate)
                            .arg(customerOf.value(link.estate)));
            } else if (written(Links, what, rows.addLink(link.estate, link.customer), {})) {
                customerOf.insert(link.estate, link.customer);
            }
        }
        // During the trial, each accepted estate with no link gets a note.
        for (const store::ImportedEstate &e : m_estates) {
            if (m_writtenEstates.contains(e.id) && !customerOf.contains(e.id))
                note(QStringLiteral("EMLAK %1: no customer is linked to this estate; it is imported without one")
                         .arg(e.id));
        }
    }

    void writePictures(ImportedRows &rows)
    {
        // Holds every estate read, those later left out for their price or key included, so the
        // note appears only for an estate the old table never held.
        QSet<qint64> oldEstates;
        for (const OldEstate &e : m_oldEstates)
            oldEstates.insert(e.id);
        for (const PictureRow &p : m_pictures) {
            const QString what = QStringLiteral("RESIM %1").arg(p.id);
            if (!written(Pictures, what, rows.addPictureRecord(p.id, p.estate, p.name),
                         {{QStringLiteral("RESIM"), p.name}}))
                continue;
            // Only the kept write records files to copy, and only for records whose source file
            // was found, under the possibly renamed name.
            if (m_writing && m_pictureSources.contains(p.id))
                m_pictureFiles.append({m_pictureSources.value(p.id), p.name});
            if (!oldEstates.contains(p.estate))
                note(QStringLiteral("%1: estate %2 is not in the old database (a closed listing keeps its pictures); "
                                    "the record is kept")
                         .arg(what)
                         .arg(p.estate));
        }
    }

    void writeReports(ImportedRows &rows)
    {
        for (const ReportRow &r : m_reports) {
            const store::ReportEntry &e = r.entry;
            const ColumnTexts texts = {{QStringLiteral("Address"), e.address},
                                       {QStringLiteral("Type"), e.type},
                                       {QStringLiteral("City"), e.city},
                                       {QStringLiteral("State"), e.state}};
            // The date range covers only report rows the trial accepted.
            if (written(Reports,
                        QStringLiteral("REPORT row %1 (%2)").arg(r.row).arg(e.dateRemoved.toString(Qt::ISODate)),
                        rows.addReportEntry(e), texts)
                && !m_writing) {
                if (!m_report.firstReportDate.isValid() || e.dateRemoved < m_report.firstReportDate)
                    m_report.firstReportDate = e.dateRemoved;
                if (!m_report.lastReportDate.isValid() || e.dateRemoved > m_report.lastReportDate)
                    m_report.lastReportDate = e.dateRemoved;
            }
        }
    }

    void nextKeys()
    {
        // Read after the commit; on a store error the report keeps its default of 1 for each key.
        try {
            m_report.nextEstateKey = ImportedRows::nextKey(Estates);
            m_report.nextCustomerKey = ImportedRows::nextKey(Customers);
            m_report.nextPictureKey = ImportedRows::nextKey(Pictures);
        } catch (const store::StoreError &) {
            // The rows are in; only the report's last line lacks the counters.
        }
    }

    ImportReport finished()
    {
        // Forces the final progress to total over total, since rows skipped before writing never
        // tick in the write passes.
        if (m_progress)
            m_progress(m_total, m_total);
        return m_report;
    }

    LegacySource &m_source;
    const ImportOptions &m_options;
    const LegacyImport::Progress &m_progress;
    ImportReport m_report;
    QLocale m_locale;
    // Counts ticks across reading and both write passes.
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_writing = false;

    QStringList m_priceTexts;
    std::vector<OldEstate> m_oldEstates;
    std::vector<OldReport> m_oldReports;
    std::vector<store::ImportedEstate> m_estates;
    std::vector<store::CustomerRecord> m_customers;
    std::vector<LinkRow> m_links;
    std::vector<PictureRow> m_pictures;
    std::vector<ReportRow> m_reports;
    std::optional<qint64> m_estateCounter;
    std::optional<qint64> m_customerCounter;
    std::optional<qint64> m_pictureCounter;
    // Highest keys seen while reading, later clamped to the counters and passed to
    // continueKeysAfter.
    qint64 m_highestEstate = 0;
    qint64 m_highestPicturedEstate = 0;
    qint64 m_highestCustomer = 0;
    qint64 m_highestPicture = 0;
    QSet<qint64> m_writtenEstates;
    QSet<qint64> m_writtenCustomers;
    // Filled by findPictureFiles; a record missing here has no file to copy.
    QHash<qint64, QString> m_pictureSources; // picture record -> the file in the old folder
    QList<PictureFile> m_pictureFiles;
    QList<PicturesFolder::Kept> m_keptFiles;
};

} // namespace

const QStringList &LegacyImport::tables()
{
    // The same order sets the declared counts and the order of tables in the report.
    static const QStringList names = {Estates, Customers, Links, Pictures, Reports};
    return names;
}

void LegacyImport::checkTargetIsEmpty()
{
    QStringList held;
    try {
        // Any table that holds rows stops the import, and each is listed as its count and table
        // name. Failing to read the counts reports that the database cannot be opened.
        for (const auto &[table, count] : ImportedRows::rowCounts()) {
            if (count > 0)
                held.append(QStringLiteral("%1 %2").arg(count).arg(table));
        }
    } catch (const store::StoreError &error) {
        throw LegacyError(QStringLiteral("Kelvora's database cannot be opened: %1").arg(error.message()));
    }
    if (!held.isEmpty())
        throw LegacyError(QStringLiteral("Kelvora's database already holds data (%1 rows). An old database is brought "
                                         "only into an empty one, so that nothing is mixed or doubled.")
                              .arg(held.join(QStringLiteral(", "))));
}

ImportReport LegacyImport::run(LegacySource &source, const ImportOptions &options, const Progress &progress,
                               QList<PictureFile> *pictureFiles)
{
    // A fresh Importer per call, so no state carries over from one import to the next.
    return Importer(source, options, progress).run(pictureFiles);
}

} // namespace legacy
