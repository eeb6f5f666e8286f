/*
 * Runs a crash writer over a temporary program folder of its own, kills it with SIGKILL at a
 * chosen moment, and checks the database and Pictures folder against a model of what the writer
 * acknowledged. killOnce starts the writer through runUntilKilled, which passes each stdout line
 * to takeLine. takeLine tracks the write under way in m_pending and, on its ack, adds it to
 * m_estates, m_pictures and m_reports through apply. After the kill, check settles the interrupted
 * write from the file with resolvePending, then runs the listing, report and picture checks, and
 * rebuilds the model from the file when any of them fails. Per-kind counts build up in m_tallies
 * for table.
 */
#include "KillDriver.h"

#include "store/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace crashkit {

namespace {

// Where in the writer's run the kill lands: at a random time after ready, shortly after a begin
// line of the aimed kind, or shortly after its commit line.
enum class Moment { Anytime, DuringWrite, InCommit };

// Tally key for kills that landed while no write was pending; table prints it after the write
// kinds.
const QString BetweenWrites = QStringLiteral("between writes");
// Milliseconds the writer may take to print ready before the round counts as failed.
constexpr int StartTimeoutMs = 30000;
// Milliseconds from start after which a ready writer is killed even if the aimed write never
// showed up, so no round can wait forever.
constexpr int AimTimeoutMs = 10000;

// Counts constructed drivers, so each one gets its own Qt SQL connection name.
int driverNumber = 0;

// Builds the marker a write leaves in the database: the kind letter, then the sequence number; N
// and 17 give N17.
QString tagOf(char kind, qint64 seq)
{
    return QLatin1Char(kind) + QString::number(seq);
}

// True only when both files open and their whole contents are byte-equal; a file that cannot be
// opened counts as different.
bool sameContent(const QString &file, const QString &other)
{
    QFile a(file);
    QFile b(other);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

} // namespace

// The write kinds in the fixed order that runUntilKilled cycles through; the position in this list
// chooses the aimed kind.
const QStringList &KillDriver::kinds()
{
    static const QStringList all{QStringLiteral("new"), QStringLiteral("edit"), QStringLiteral("upload"),
                                 QStringLiteral("close")};
    return all;
}

KillDriver::KillDriver(const QString &writerProgram, quint32 randomStart)
    : m_writer(writerProgram)
    , m_random(randomStart)
    , m_connection(QStringLiteral("killcheck-%1").arg(++driverNumber))
{
    // Without the temporary folder there is no place for the database, pictures or sources.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // The writer gets program and sources as its first two arguments; the database lives in
    // program/DB and picture files in program/Pictures.
    QDir(m_dir.path()).mkpath(QStringLiteral("program/DB"));
    QDir(m_dir.path()).mkpath(QStringLiteral("program/Pictures"));
    QDir(m_dir.path()).mkpath(QStringLiteral("sources"));
    QString error;
    // The schema is in place before the first writer run, so every run and every check sees the
    // same tables.
    if (!store::Schema::createDatabase(databaseFile(), &error))
        throw std::runtime_error(error.toStdString());
    // Touching each key creates a zero tally, so table can use at() for every kind and for
    // BetweenWrites without throwing.
    for (const QString &kind : kinds())
        m_tallies[kind];
    m_tallies[BetweenWrites];
}

KillDriver::~KillDriver()
{
    QSqlDatabase::removeDatabase(m_connection);
}

QString KillDriver::databaseFile() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("program/DB/Kelvora.db"));
}

QString KillDriver::picturesFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("program/Pictures"));
}

// One round: run and kill the writer, file the kill under the write pending at that moment, note a
// leftover journal, then check the files and count the outcome.
QStringList KillDriver::killOnce()
{
    QProcess writer;
    // The offscreen platform lets the writer's Qt run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    writer.setProcessEnvironment(environment);
    writer.setProgram(m_writer);
    // The writer gets the program folder, the sources folder, the first sequence number to use and
    // a fresh random value; m_nextSeq carries numbering across rounds, so tags stay unique.
    writer.setArguments({QDir(m_dir.path()).filePath(QStringLiteral("program")),
                         QDir(m_dir.path()).filePath(QStringLiteral("sources")), QString::number(m_nextSeq),
                         QString::number(m_random.generate())});
    // State from the previous round is cleared, so takeLine sees only this run's begin and ack
    // lines.
    m_pending.reset();
    m_commitSeen = false;
    QString trouble;
    // A writer that died on its own or never got ready is reported as a single problem and counted
    // in no tally.
    if (!runUntilKilled(writer, &trouble))
        return {trouble};

    // The kind is read before check, because resolvePending clears m_pending.
    const QString kind = m_pending ? m_pending->kind : BetweenWrites;
    KindTally &tally = m_tallies[kind];
    ++tally.tried;
    // A non-empty journal file beside the database after the kill is counted as a hot journal for
    // this kind.
    const QFileInfo journal(databaseFile() + QStringLiteral("-journal"));
    if (journal.exists() && journal.size() > 0)
        ++tally.hotJournal;

    // Each problem string counts as one lost item, so a round with three faults adds three to lost
    // and nothing to survived.
    const QStringList problems = check();
    if (problems.isEmpty())
        ++tally.survived;
    else
        tally.lost += int(problems.size());
    return problems;
}

// Starts the writer and kills it at a moment chosen at random; takes every line it wrote.
bool KillDriver::runUntilKilled(QProcess &writer, QString *trouble)
{
    // Every kind of write at every kind of moment, in turn; the moment itself at random.
    const QString aim = kinds().at(m_round % kinds().size());
    // With four kinds, rounds 0 to 3 use Anytime, 4 to 7 DuringWrite and 8 to 11 InCommit, and
    // then the cycle repeats; round 6, for example, aims at upload during its write.
    const auto moment = Moment(m_round / kinds().size() % 3);
    ++m_round;
    writer.start();
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    bool ready = false;
    qint64 killAtMs = -1;
    // Splits the buffered stdout into whole lines and keeps a partial tail for the next read;
    // returns true when this batch held the begin or commit line of the aimed kind that the moment
    // waits for.
    auto takeLines = [&] {
        buffer += writer.readAllStandardOutput();
        int end;
        bool aimed = false;
        while ((end = int(buffer.indexOf('\n'))) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (line == "ready") {
                ready = true;
                if (moment == Moment::Anytime)
                    killAtMs = clock.elapsed() + m_random.bounded(60);
                continue;
            }
            // takeLine runs before the aim test, so m_pending already reflects a begin line that
            // was just read.
            takeLine(line);
            const bool aimedKind = m_pending && m_pending->kind == aim;
            if (moment == Moment::DuringWrite && aimedKind && line.startsWith("begin"))
                aimed = true;
            if (moment == Moment::InCommit && aimedKind && line.startsWith("commit"))
                aimed = true;
        }
        return aimed;
    };

    for (;;) {
        const bool exited = writer.state() == QProcess::NotRunning;
        // Exiting before the kill, or printing no ready within StartTimeoutMs, fails the round;
        // stderr is kept as the reason.
        if (exited || (!ready && clock.elapsed() > StartTimeoutMs)) {
            *trouble = QStringLiteral("the writer stopped by itself: %1")
                           .arg(QString::fromLocal8Bit(writer.readAllStandardError()));
            writer.kill();
            writer.waitForFinished();
            return false;
        }
        const qint64 now = clock.elapsed();
        bool killNow = killAtMs >= 0 && now >= killAtMs;
        // Measured from start, not from ready, so an aimed round whose write never appears is
        // still killed after about ten seconds.
        if (ready && clock.elapsed() > AimTimeoutMs)
            killNow = true;
        if (!killNow) {
            // Waits for output until the planned kill time, or polls in 5 ms steps when none is
            // planned; the wait is at least 1 ms, so waitForReadyRead never gets zero.
            const int wait = killAtMs >= 0 ? int(std::max<qint64>(0, killAtMs - now)) : 5;
            if (writer.waitForReadyRead(std::max(1, wait)) && takeLines()) {
                // Inside the write or its commit: a little later, at a sub-millisecond step.
                const int delayUs = m_random.bounded(moment == Moment::InCommit ? 1000 : 3000);
                std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                killNow = true;
            }
        }
        if (killNow) {
            ::kill(pid_t(writer.processId()), SIGKILL);
            writer.waitForFinished();
            // Lines written just before the writer died, such as an ack, still reach the model.
            takeLines();
            return true;
        }
    }
}

// Reads the writer's protocol lines: begin SEQ KIND ARGS starts a pending write, commit SEQ marks
// its commit, and ack SEQ RESULT confirms it; a line of fewer than two words is ignored.
void KillDriver::takeLine(const QByteArray &line)
{
    const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '));
    if (words.size() < 2)
        return;
    const qint64 seq = words.at(1).toLongLong();
    // A begin without a kind is dropped; m_nextSeq moves past the highest sequence seen, so the
    // next run starts with fresh numbers.
    if (words.at(0) == QLatin1String("begin") && words.size() >= 3) {
        m_pending = Operation{seq, words.at(2), words.mid(3)};
        m_commitSeen = false;
        m_nextSeq = std::max(m_nextSeq, seq + 1);
    } else if (words.at(0) == QLatin1String("commit")) {
        m_commitSeen = true;
    } else if (words.at(0) == QLatin1String("ack") && m_pending && m_pending->seq == seq) {
        apply(*m_pending, words.mid(2));
        ++m_tallies[m_pending->kind].acknowledged;
        m_pending.reset();
    }
}

// What a write did, in the model of what the files must hold. `result` is what its
// acknowledgement (or the file, for a write killed after it committed) gives.
void KillDriver::apply(const Operation &op, const QStringList &result)
{
    // A new estate's id comes from the result, its tag is N plus the sequence, and its type is the
    // joined arguments; seq 17 with result 5 records estate 5 under tag N17.
    if (op.kind == QLatin1String("new")) {
        m_estates[result.value(0).toLongLong()] = {tagOf('N', op.seq), op.args.join(QLatin1Char(' '))};
    } else if (op.kind == QLatin1String("edit")) {
        // An edit names the estate id first and the new type after it; the tag becomes E plus the
        // sequence.
        m_estates[op.args.value(0).toLongLong()] = {tagOf('E', op.seq), op.args.mid(1).join(QLatin1Char(' '))};
    } else if (op.kind == QLatin1String("upload")) {
        // Uploads are keyed by the file name from the result, with the estate id and source path
        // taken from the arguments; size -1 makes checkPictures compare the content when it first
        // sees the file.
        m_pictures[result.join(QLatin1Char(' '))] = {op.args.value(0).toLongLong(),
                                                     op.args.mid(1).join(QLatin1Char(' ')), -1};
    } else if (op.kind == QLatin1String("close")) {
        // Close removes the estate; only with archive as its second argument does it also expect a
        // REPORT row holding C plus the sequence.
        m_estates.erase(op.args.value(0).toLongLong());
        if (op.args.value(1) == QLatin1String("archive"))
            m_reports.append(tagOf('C', op.seq));
    }
}

// Opens a fresh connection, checks the file against the model, and removes the connection again,
// so the next writer run finds no handle left open here.
QStringList KillDriver::check()
{
    QStringList problems;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(databaseFile());
        if (!db.open())
            return {QStringLiteral("the database cannot be opened: %1").arg(db.lastError().text())};
        QSqlQuery integrity(db);
        integrity.exec(QStringLiteral("PRAGMA integrity_check"));
        const QString verdict = integrity.next() ? integrity.value(0).toString() : integrity.lastError().text();
        if (verdict != QLatin1String("ok"))
            problems.append(QStringLiteral("integrity check: %1").arg(verdict));
        // The pending write must be settled first, because the later checks compare the file to
        // the model.
        resolvePending(problems);
        checkListings(problems);
        checkReports(problems);
        checkPictures(problems);
        // Only a faulty round rebuilds the model, so a fault found now is not reported again in
        // every later round.
        if (!problems.isEmpty())
            resyncFromFile();
    }
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    return problems;
}

// The write under way when the writer was killed either happened whole or not at all; what
// the file holds says which, and the model follows it.
void KillDriver::resolvePending(QStringList &problems)
{
    if (!m_pending)
        return;
    const Operation &op = *m_pending;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // A new estate is found by its N tag in ADRES; if it is absent, the write never committed.
    if (op.kind == QLatin1String("new")) {
        query.prepare(QStringLiteral("SELECT EMLAK_ID FROM EMLAK WHERE ADRES = ?"));
        query.addBindValue(tagOf('N', op.seq));
        query.exec();
        if (query.next())
            apply(op, {query.value(0).toString()});
    } else if (op.kind == QLatin1String("edit")) {
        query.prepare(QStringLiteral("SELECT ADRES FROM EMLAK WHERE EMLAK_ID = ?"));
        query.addBindValue(op.args.value(0).toLongLong());
        query.exec();
        // An edit took effect only if the estate's ADRES now holds this edit's E tag.
        if (query.next() && query.value(0).toString() == tagOf('E', op.seq))
            apply(op, {});
    } else if (op.kind == QLatin1String("close")) {
        query.prepare(QStringLiteral("SELECT count(*) FROM EMLAK WHERE EMLAK_ID = ?"));
        query.addBindValue(op.args.value(0).toLongLong());
        query.exec();
        // A close took effect when no estate row with that id remains.
        if (query.next() && query.value(0).toInt() == 0)
            apply(op, {});
    } else if (op.kind == QLatin1String("upload")) {
        // An upload shows up as a RESIM name the model does not know: exactly one such name is
        // taken as this upload's file, more than one is a fault, and none means the upload did not
        // happen.
        query.exec(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM"));
        QStringList unknown;
        while (query.next()) {
            if (!m_pictures.count(query.value(1).toString()))
                unknown.append(query.value(1).toString());
        }
        if (unknown.size() == 1)
            apply(op, {unknown.first()});
        else if (unknown.size() > 1)
            problems.append(QStringLiteral("one upload left %1 picture records").arg(unknown.size()));
    }
    // Cleared whatever the outcome, so a write is resolved at most once.
    m_pending.reset();
}

void KillDriver::checkListings(QStringList &problems)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // The left joins give one row per link row, and a row with null customer columns for an estate
    // that has no link.
    query.exec(QStringLiteral("SELECT E.EMLAK_ID, E.EMLAKTIPI, E.ADRES, E.IL, E.ILCE, M.ISIM, M.SOYAD "
                              "FROM EMLAK E LEFT JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID "
                              "LEFT JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID"));
    std::map<qint64, int> seen;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        ++seen[id];
        const auto expected = m_estates.find(id);
        if (expected == m_estates.end()) {
            problems.append(
                QStringLiteral("estate %1 (%2) should not be there").arg(id).arg(query.value(2).toString()));
            continue;
        }
        // ADRES, IL, ILCE, ISIM and SOYAD must all hold the estate's tag; a null, as from a
        // missing link or customer, also fails, and only the first bad column is reported.
        for (int column = 2; column <= 6; ++column) {
            if (query.value(column).toString() != expected->second.tag || query.value(column).isNull()) {
                problems.append(QStringLiteral("estate %1 holds \"%2\" in column %3 instead of %4")
                                    .arg(id)
                                    .arg(query.value(column).toString())
                                    .arg(column)
                                    .arg(expected->second.tag));
                break;
            }
        }
        if (query.value(1).toString() != expected->second.type)
            problems.append(QStringLiteral("estate %1 is %2 instead of %3")
                                .arg(id)
                                .arg(query.value(1).toString(), expected->second.type));
    }
    // More than one row for an estate means it has several link rows.
    for (const auto &[id, count] : seen) {
        if (count > 1)
            problems.append(QStringLiteral("estate %1 has %2 link rows").arg(id).arg(count));
    }
    for (const auto &[id, estate] : m_estates) {
        if (!seen.count(id))
            problems.append(QStringLiteral("acknowledged estate %1 (%2) is missing").arg(id).arg(estate.tag));
    }
    // Link rows whose estate or customer is gone, and customers with no link row, must both count
    // zero.
    const QString orphans[] = {
        QStringLiteral("SELECT count(*) FROM MUSTERI_EMLAK L WHERE NOT EXISTS "
                       "(SELECT 1 FROM EMLAK E WHERE E.EMLAK_ID = L.EMLAK_ID) OR NOT EXISTS "
                       "(SELECT 1 FROM MUSTERI M WHERE M.MUSTERI_ID = L.MUSTERI_ID)"),
        QStringLiteral("SELECT count(*) FROM MUSTERI M WHERE NOT EXISTS "
                       "(SELECT 1 FROM MUSTERI_EMLAK L WHERE L.MUSTERI_ID = M.MUSTERI_ID)"),
    };
    for (const QString &sql : orphans) {
        query.exec(sql);
        if (query.next() && query.value(0).toInt() != 0)
            problems.append(QStringLiteral("%1 rows without their listing: %2").arg(query.value(0).toInt()).arg(sql));
    }
}

void KillDriver::checkReports(QStringList &problems)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.exec(QStringLiteral("SELECT Address FROM REPORT"));
    QStringList stored;
    while (query.next())
        stored.append(query.value(0).toString());
    // Both lists are sorted, so order does not matter, but duplicates do: an address stored twice
    // must also be expected twice.
    QStringList expected = m_reports;
    stored.sort();
    expected.sort();
    if (stored != expected)
        problems.append(QStringLiteral("report entries %1 instead of %2")
                            .arg(stored.join(QLatin1Char(',')), expected.join(QLatin1Char(','))));
}

void KillDriver::checkPictures(QStringList &problems)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.exec(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM"));
    QSet<QString> recorded;
    while (query.next()) {
        const QString name = query.value(1).toString();
        recorded.insert(name);
        const auto expected = m_pictures.find(name);
        // A record the model does not know, or one attached to another estate, is a fault.
        if (expected == m_pictures.end() || expected->second.estateId != query.value(0).toLongLong()) {
            problems.append(QStringLiteral("picture record %1 of estate %2 should not be there")
                                .arg(name)
                                .arg(query.value(0).toLongLong()));
            continue;
        }
        Picture &picture = expected->second;
        const QString file = QDir(picturesFolder()).filePath(name);
        const QFileInfo info(file);
        if (!info.isFile()) {
            problems.append(QStringLiteral("picture record %1 names a missing file").arg(name));
        } else if (picture.size < 0) {
            if (!sameContent(file, picture.source))
                problems.append(QStringLiteral("picture %1 is not a whole copy of %2").arg(name, picture.source));
            picture.size = info.size();
            QDir(QFileInfo(picture.source).path()).removeRecursively();
        } else if (info.size() != picture.size) {
            problems.append(QStringLiteral("picture %1 changed size").arg(name));
        }
    }
    for (const auto &[name, picture] : m_pictures) {
        if (!recorded.contains(name))
            problems.append(QStringLiteral("acknowledged picture record %1 is missing").arg(name));
    }
    m_strayPictures = 0;
    // Names starting with a dot are temporary copies and count as faults; other files without a
    // record are counted as strays, not faults.
    const QStringList files = QDir(picturesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        if (file.startsWith(QLatin1Char('.')))
            problems.append(QStringLiteral("a temporary copy is left in the Pictures folder: %1").arg(file));
        else if (!recorded.contains(file))
            ++m_strayPictures; // complete, but its record was never written
    }
}

// After a fault, the model takes what the file holds, so that one fault is counted once.
void KillDriver::resyncFromFile()
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    m_estates.clear();
    // ADRES becomes the tag, so later checks expect exactly what the file holds now.
    query.exec(QStringLiteral("SELECT EMLAK_ID, ADRES, EMLAKTIPI FROM EMLAK"));
    while (query.next())
        m_estates[query.value(0).toLongLong()] = {query.value(1).toString(), query.value(2).toString()};
    m_reports.clear();
    query.exec(QStringLiteral("SELECT Address FROM REPORT"));
    while (query.next())
        m_reports.append(query.value(0).toString());
    std::map<QString, Picture> pictures;
    query.exec(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM"));
    while (query.next()) {
        const QString name = query.value(1).toString();
        // Pictures get no source and their current file size, so checkPictures compares only sizes
        // for them and never their content.
        pictures[name] = {query.value(0).toLongLong(), QString(),
                          QFileInfo(QDir(picturesFolder()).filePath(name)).size()};
    }
    m_pictures = std::move(pictures);
}

QString KillDriver::table() const
{
    // A negative field width left-aligns the kind column; positive widths right-align the numbers.
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(QStringLiteral("kind of write"), -16)
                       .arg(QStringLiteral("tried"), 7)
                       .arg(QStringLiteral("survived"), 9)
                       .arg(QStringLiteral("lost"), 6)
                       .arg(QStringLiteral("hot journal"), 12)
                       .arg(QStringLiteral("acknowledged"), 13);
    // Sums every row, BetweenWrites included, into the all line.
    KindTally total;
    QStringList order = kinds();
    order.append(BetweenWrites);
    for (const QString &kind : order) {
        const KindTally &t = m_tallies.at(kind);
        text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                    .arg(kind, -16)
                    .arg(t.tried, 7)
                    .arg(t.survived, 9)
                    .arg(t.lost, 6)
                    .arg(t.hotJournal, 12)
                    .arg(t.acknowledged, 13);
        total.tried += t.tried;
        total.survived += t.survived;
        total.lost += t.lost;
        total.hotJournal += t.hotJournal;
        total.acknowledged += t.acknowledged;
    }
    text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                .arg(QStringLiteral("all"), -16)
                .arg(total.tried, 7)
                .arg(total.survived, 9)
                .arg(total.lost, 6)
                .arg(total.hotJournal, 12)
                .arg(total.acknowledged, 13);
    return text;
}

} // namespace crashkit
