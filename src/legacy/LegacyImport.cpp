#include "legacy/LegacyImport.h"

#include "legacy/LegacyValues.h"
#include "legacy/OldTables.h"
#include "shell/PicturesFolder.h"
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

const QRegularExpression LengthRule(QStringLiteral(R"(length\((\w+)\)\s*<=\s*(\d+))"));

constexpr qint64 ProgressStep = 1000;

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

class Importer {
public:
    Importer(LegacySource &source, const ImportOptions &options, const LegacyImport::Progress &progress)
        : m_source(source)
        , m_options(options)
        , m_progress(progress)
    {}

    ImportReport run()
    {
        m_report.file = m_options.file;
        m_report.kind = m_source.kind();
        m_report.picturesGiven = !m_options.picturesFolder.isEmpty();
        const QString oldPictures = oldPicturesFolder();
        LegacyImport::checkTargetIsEmpty();
        checkTables();
        for (const QString &table : LegacyImport::tables()) {
            m_report.table(table);
            m_total += 2 * qMax<qint64>(0, m_source.rowCount(table));
        }
        readEstates();
        readCustomers();
        readLinks();
        readPictures();
        readReports();
        try {
            if (!oldPictures.isEmpty())
                copyPictureFiles(oldPictures);
            write();
        } catch (...) {
            for (const PicturesFolder::Kept &kept : m_keptFiles)
                PicturesFolder::takeBack(kept);
            throw;
        }
        m_done = m_total;
        report();
        return m_report;
    }

private:
    QString oldPicturesFolder() const
    {
        if (m_options.picturesFolder.isEmpty())
            return QString();
        const QString folder = QDir(m_options.picturesFolder).filePath(QStringLiteral("Pictures"));
        if (!QFileInfo(folder).isDir())
            throw LegacyError(QStringLiteral("There is no Pictures folder in %1.")
                                  .arg(QDir::toNativeSeparators(m_options.picturesFolder)));
        return folder;
    }

    void checkTables()
    {
        QStringList missing;
        for (const QString &table : LegacyImport::tables()) {
            if (!m_source.hasTable(table))
                missing.append(table);
        }
        if (!missing.isEmpty())
            throw LegacyError(QStringLiteral("%1 holds no listings of Kelvora: the table(s) %2 are missing.")
                                  .arg(QFileInfo(m_options.file).fileName(), missing.join(QStringLiteral(", "))));
    }

    void tick()
    {
        ++m_done;
        if (m_progress && m_done % ProgressStep == 0)
            m_progress(qMin(m_done, m_total), m_total);
    }

    void skip(const QString &what, const QString &reason)
    {
        m_report.skipped.append(what + QStringLiteral(": ") + reason);
    }

    template <typename Convert>
    void readTable(const QString &table, const QStringList &columns, Convert convert)
    {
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
            m_highestEstate = qMax(m_highestEstate, *key);
            const QString what = QStringLiteral("EMLAK %1").arg(*key);
            if (seen.contains(*key))
                return skip(what, QStringLiteral("a second row with the same estate number"));
            seen.insert(*key);
            const PriceValue price = LegacyValues::price(row.field(2), m_options.locale);
            if (!price.readable)
                return skip(what, QStringLiteral("the price %1 is not an amount (read as %2 writes amounts)")
                                      .arg(quoted(LegacyValues::text(row.field(2))), m_options.locale.name()));
            m_estates.push_back({*key, LegacyValues::text(row.field(1)), price.amount, LegacyValues::text(row.field(3)),
                                 LegacyValues::text(row.field(4)), LegacyValues::text(row.field(5)),
                                 LegacyValues::text(row.field(6)), LegacyValues::text(row.field(7))});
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
            if (seen.contains(*key))
                return skip(QStringLiteral("MUSTERI %1").arg(*key),
                            QStringLiteral("a second row with the same customer number"));
            seen.insert(*key);
            m_customers.push_back({*key, LegacyValues::text(row.field(1)), LegacyValues::text(row.field(2)),
                                   LegacyValues::text(row.field(3)), LegacyValues::text(row.field(4)),
                                   LegacyValues::text(row.field(5)), LegacyValues::text(row.field(6))});
        });
    }

    void readLinks()
    {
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
            if (estate)
                m_highestEstate = qMax(m_highestEstate, *estate);
            if (seen.contains(*key))
                return skip(what, QStringLiteral("a second row with the same record number"));
            seen.insert(*key);
            if (!estate)
                return skip(what, QStringLiteral("it names no estate"));
            const QString name = LegacyValues::text(row.field(2));
            if (!isPlainFileName(name))
                return skip(what,
                            QStringLiteral("%1 is not the name of a file in the Pictures folder").arg(quoted(name)));
            m_pictures.push_back({*key, *estate, name});
        });
    }

    void readReports()
    {
        readTable(Reports, ReportColumns, [&](const LegacyRows &row, qint64 number) {
            const QString what = QStringLiteral("REPORT row %1").arg(number);
            const auto date = LegacyValues::date(row.field(0), m_options.locale);
            if (!date)
                return skip(what,
                            QStringLiteral("the date %1 is not a date").arg(quoted(LegacyValues::text(row.field(0)))));
            const PriceValue price = LegacyValues::price(row.field(5), m_options.locale);
            if (!price.readable)
                return skip(what + QStringLiteral(" (%1)").arg(date->toString(Qt::ISODate)),
                            QStringLiteral("the price %1 is not an amount (read as %2 writes amounts)")
                                .arg(quoted(LegacyValues::text(row.field(5))), m_options.locale.name()));
            m_reports.push_back({number,
                                 {*date, LegacyValues::text(row.field(1)), LegacyValues::text(row.field(2)),
                                  LegacyValues::text(row.field(3)), LegacyValues::text(row.field(4)), price.amount}});
        });
    }

    // Old files were made on Windows, where names do not depend on letter case.
    static QHash<QString, QString> filesByFoldedName(const QString &folder)
    {
        QHash<QString, QString> files;
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names)
            files.insert(name.toCaseFolded(), name);
        return files;
    }

    void copyPictureFiles(const QString &oldFolder)
    {
        const QHash<QString, QString> present = filesByFoldedName(oldFolder);
        for (PictureRow &picture : m_pictures) {
            const QString what =
                QStringLiteral("%1 (RESIM %2, estate %3)").arg(picture.name).arg(picture.id).arg(picture.estate);
            QString file = QDir(oldFolder).filePath(picture.name);
            if (!QFileInfo(file).isFile()) {
                const QString other = present.value(picture.name.toCaseFolded());
                if (other.isEmpty()) {
                    m_report.missingPictures.append(what);
                    continue;
                }
                file = QDir(oldFolder).filePath(other);
            }
            try {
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
                throw LegacyError(
                    QStringLiteral("The picture %1 could not be copied: %2").arg(what, failure.message()));
            }
        }
    }

    void write()
    {
        try {
            store::Transaction transaction;
            LegacyImport::checkTargetIsEmpty();
            ImportedRows rows;
            writeEstates(rows);
            writeCustomers(rows);
            writeLinks(rows);
            writePictures(rows);
            writeReports(rows);
            rows.continueKeysAfter(m_highestEstate, m_highestCustomer, m_highestPicture);
            transaction.commit();
        } catch (const store::StoreError &error) {
            throw LegacyError(QStringLiteral("Kelvora's database could not be written: %1").arg(error.message()));
        }
    }

    // Counts a written row, or lists the refused one.
    bool written(const QString &table, const QString &what, const std::optional<QString> &refusal,
                 const ColumnTexts &values)
    {
        tick();
        if (refusal) {
            skip(what, refusalReason(*refusal, values));
            return false;
        }
        ++m_report.table(table).imported;
        return true;
    }

    void writeEstates(ImportedRows &rows)
    {
        for (const store::ImportedEstate &e : m_estates) {
            const ColumnTexts texts = {
                {QStringLiteral("EMLAKTIPI"), e.type},   {QStringLiteral("PARABIRIMI"), e.currency},
                {QStringLiteral("ACIKLAMA"), e.details}, {QStringLiteral("ADRES"), e.address},
                {QStringLiteral("IL"), e.state},         {QStringLiteral("ILCE"), e.city}};
            if (written(Estates, QStringLiteral("EMLAK %1").arg(e.id), rows.addEstate(e), texts))
                m_writtenEstates.insert(e.id);
        }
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
        QHash<qint64, qint64> customerOf;
        for (const LinkRow &link : m_links) {
            const QString what = QStringLiteral("MUSTERI_EMLAK row %1 (estate %2, customer %3)")
                                     .arg(link.row)
                                     .arg(link.estate)
                                     .arg(link.customer);
            if (!m_writtenEstates.contains(link.estate)) {
                tick();
                skip(what, QStringLiteral("estate %1 is not imported").arg(link.estate));
            } else if (!m_writtenCustomers.contains(link.customer)) {
                tick();
                skip(what, QStringLiteral("customer %1 is not imported").arg(link.customer));
            } else if (customerOf.contains(link.estate)) {
                tick();
                skip(what, QStringLiteral("estate %1 has a customer already (customer %2)")
                               .arg(link.estate)
                               .arg(customerOf.value(link.estate)));
            } else if (written(Links, what, rows.addLink(link.estate, link.customer), {})) {
                customerOf.insert(link.estate, link.customer);
            }
        }
        for (const store::ImportedEstate &e : m_estates) {
            if (m_writtenEstates.contains(e.id) && !customerOf.contains(e.id))
                m_report.notes.append(
                    QStringLiteral("EMLAK %1: no customer is linked to this estate; it is imported without one")
                        .arg(e.id));
        }
    }

    void writePictures(ImportedRows &rows)
    {
        QSet<qint64> oldEstates;
        for (const store::ImportedEstate &e : m_estates)
            oldEstates.insert(e.id);
        for (const PictureRow &p : m_pictures) {
            const QString what = QStringLiteral("RESIM %1").arg(p.id);
            if (written(Pictures, what, rows.addPictureRecord(p.id, p.estate, p.name),
                        {{QStringLiteral("RESIM"), p.name}})
                && !oldEstates.contains(p.estate))
                m_report.notes.append(QStringLiteral("%1: estate %2 is not in the old database (a closed listing keeps "
                                                     "its pictures); the record is kept")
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
            written(Reports, QStringLiteral("REPORT row %1 (%2)").arg(r.row).arg(e.dateRemoved.toString(Qt::ISODate)),
                    rows.addReportEntry(e), texts);
        }
    }

    void report()
    {
        try {
            m_report.nextEstateKey = ImportedRows::nextKey(Estates);
            m_report.nextCustomerKey = ImportedRows::nextKey(Customers);
            m_report.nextPictureKey = ImportedRows::nextKey(Pictures);
        } catch (const store::StoreError &) {
            // The rows are in; only the report's last line lacks the counters.
        }
        if (m_progress)
            m_progress(m_total, m_total);
    }

    LegacySource &m_source;
    const ImportOptions &m_options;
    const LegacyImport::Progress &m_progress;
    ImportReport m_report;
    qint64 m_done = 0;
    qint64 m_total = 0;

    std::vector<store::ImportedEstate> m_estates;
    std::vector<store::CustomerRecord> m_customers;
    std::vector<LinkRow> m_links;
    std::vector<PictureRow> m_pictures;
    std::vector<ReportRow> m_reports;
    qint64 m_highestEstate = 0;
    qint64 m_highestCustomer = 0;
    qint64 m_highestPicture = 0;
    QSet<qint64> m_writtenEstates;
    QSet<qint64> m_writtenCustomers;
    QList<PicturesFolder::Kept> m_keptFiles;
};

} // namespace

const QStringList &LegacyImport::tables()
{
    static const QStringList names = {Estates, Customers, Links, Pictures, Reports};
    return names;
}

void LegacyImport::checkTargetIsEmpty()
{
    QStringList held;
    try {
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

ImportReport LegacyImport::run(LegacySource &source, const ImportOptions &options, const Progress &progress)
{
    return Importer(source, options, progress).run();
}

} // namespace legacy
