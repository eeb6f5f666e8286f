// Performs every kind of write of the program in a loop, through the program's own store
// and Pictures-folder code, and tells each step on stdout so that a driver can kill it at
// any moment and know what was acknowledged:
//   ready
//   begin <seq> new <type>
//   begin <seq> edit <estate> <type>
//   begin <seq> upload <estate> <source file>
//   begin <seq> close <estate> archive|remove
//   commit <seq>                 (the engine is about to commit: the journal is hot)
//   ack <seq> [<estate> | <record> <name>]
// Usage: kelvora-crash-writer PROGRAM_FOLDER SOURCES_FOLDER FIRST_SEQ RANDOM_START [COUNT]
#include "pictures/PictureUpload.h"
#include "shell/PicturesFolder.h"
#include "shell/Paths.h"
#include "shell/RecordBar.h"
#include "store/Database.h"
#include "store/EstateEditing.h"
#include "store/ListingClosing.h"
#include "store/Listings.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>
#include <unistd.h>

namespace {

qint64 currentSeq = 0;

void tell(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    qint64 written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.constData() + written, size_t(text.size() - written));
        if (n <= 0)
            ::_exit(3);
        written += n;
    }
}

int beforeCommit(void *)
{
    tell("commit " + QByteArray::number(currentSeq));
    return 0;
}

// Hooks the engine's commit of the program's one connection, so that the driver sees the
// moment a transaction starts to commit.
void watchCommits()
{
    static sqlite3 *watched = nullptr;
    const QVariant handle = store::Database::connection().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
    if (db != watched) {
        sqlite3_commit_hook(db, beforeCommit, nullptr);
        watched = db;
    }
}

QList<qint64> estates()
{
    QSqlQuery query = store::Database::exec(QStringLiteral("SELECT EMLAK_ID FROM EMLAK ORDER BY EMLAK_ID"));
    QList<qint64> keys;
    while (query.next())
        keys.append(query.value(0).toLongLong());
    return keys;
}

class Writer {
public:
    Writer(QString sources, quint32 randomStart)
        : m_sources(std::move(sources))
        , m_random(randomStart)
    {}

    void writeOne(qint64 seq)
    {
        currentSeq = seq;
        watchCommits();
        const QList<qint64> keys = estates();
        const int roll = m_random.bounded(100);
        if (keys.size() < 3 || roll < 30)
            addListing(seq);
        else if (roll < 60)
            editListing(seq, keys.at(m_random.bounded(int(keys.size()))));
        else if (roll < 82)
            upload(seq, keys.at(m_random.bounded(int(keys.size()))));
        else
            close(seq, keys.at(m_random.bounded(int(keys.size()))));
    }

private:
    static QString tag(char kind, qint64 seq) { return QLatin1Char(kind) + QString::number(seq); }

    // New Record's save.
    void addListing(qint64 seq)
    {
        const QString type = m_random.bounded(2) ? QStringLiteral("For Rent") : QStringLiteral("For Sale");
        tell("begin " + QByteArray::number(seq) + " new " + type.toUtf8());
        const QString t = tag('N', seq);
        store::CustomerRecord customer;
        customer.firstName = t;
        customer.lastName = t;
        customer.address = QStringLiteral("1 Writer Street");
        store::Listings::Estate estate;
        estate.type = type;
        estate.price = store::Money::fromUnits(1000 + seq);
        estate.currency = QStringLiteral("USD");
        estate.details = t;
        estate.address = t;
        estate.state = t;
        estate.city = t;
        const store::Listings::Keys keys = store::Listings::addListing(customer, estate);
        tell("ack " + QByteArray::number(seq) + ' ' + QByteArray::number(keys.estateId));
    }

    // Edit Record's Update of the estate frame: the type and the bound boxes, one transaction.
    void editListing(qint64 seq, qint64 estateId)
    {
        shell::RecordBar browser(QStringLiteral("datEditRecord"), QString());
        browser.setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"));
        QLineEdit boxes[5];
        const char *const columns[] = {"EMLAK_ADRES", "IL", "ILCE", "ISIM", "SOYAD"};
        for (int i = 0; i < 5; ++i)
            browser.bindTextBox(&boxes[i], QString::fromLatin1(columns[i]));
        browser.refresh();
        while (browser.value(QStringLiteral("EMLAK_ID")).toLongLong() != estateId) {
            if (!browser.hasNext())
                return;
            browser.moveNext();
        }
        const QString type = m_random.bounded(2) ? QStringLiteral("For Rent") : QStringLiteral("For Sale");
        tell("begin " + QByteArray::number(seq) + " edit " + QByteArray::number(estateId) + ' ' + type.toUtf8());
        for (QLineEdit &box : boxes)
            box.setText(tag('E', seq));
        store::Transaction transaction;
        store::EstateEditing::writeType(estateId, type);
        browser.saveBoundTextBoxes();
        transaction.commit();
        tell("ack " + QByteArray::number(seq));
    }

    // Upload Picture's save, of a picture made for this upload (its name taken by earlier
    // uploads now and then, so that new names are found too).
    void upload(qint64 seq, qint64 estateId)
    {
        const QString folder = QDir(m_sources).filePath(QString::number(seq));
        QDir().mkpath(folder);
        const QString source = QDir(folder).filePath(QStringLiteral("house%1.png").arg(seq % 5));
        const int side = 40 + m_random.bounded(300);
        QImage picture(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = m_random.generate();
        }
        if (!picture.save(source))
            ::_exit(4);
        tell("begin " + QByteArray::number(seq) + " upload " + QByteArray::number(estateId) + ' '
             + QFile::encodeName(source));
        const QString name = pictures::uploadPicture(estateId, source);
        tell("ack " + QByteArray::number(seq) + ' ' + name.toUtf8());
    }

    // Closing a listing: Yes archives it as a report entry, No removes it only.
    void close(qint64 seq, qint64 estateId)
    {
        const bool archive = m_random.bounded(2) == 0;
        tell("begin " + QByteArray::number(seq) + " close " + QByteArray::number(estateId)
             + (archive ? " archive" : " remove"));
        if (archive)
            store::ListingClosing::archiveAndRemove(
                estateId, QDate(2026, 1, 15),
                {tag('C', seq), QStringLiteral("For Sale"), QString(), QString(), store::Money::fromUnits(500 + seq)});
        else
            store::ListingClosing::remove(estateId);
        tell("ack " + QByteArray::number(seq));
    }

    QString m_sources;
    QRandomGenerator m_random;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        fprintf(stderr, "usage: %s PROGRAM_FOLDER SOURCES_FOLDER FIRST_SEQ RANDOM_START [COUNT]\n", argv[0]);
        return 2;
    }
    shell::Paths::setProgramFolder(args.at(1));
    Writer writer(args.at(2), args.at(4).toUInt());
    const qint64 first = args.at(3).toLongLong();
    const qint64 count = args.size() > 5 ? args.at(5).toLongLong() : -1;
    try {
        store::Database::connection();
        tell("ready");
        for (qint64 seq = first; count < 0 || seq < first + count; ++seq)
            writer.writeOne(seq);
    } catch (const store::StoreError &error) {
        fprintf(stderr, "store: %s\n", error.what());
        return 1;
    } catch (const PicturesFolder::Failure &failure) {
        fprintf(stderr, "pictures: %s\n", qPrintable(failure.message()));
        return 1;
    }
    return 0;
}
