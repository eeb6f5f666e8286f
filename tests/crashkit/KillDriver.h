#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <map>
#include <optional>

class QProcess;

namespace crashkit {

// What the kills during one kind of write came to.
struct KindTally {
    int tried = 0;      // kills while such a write was under way
    int survived = 0;   // kills after which every check held
    int lost = 0;       // faults found after those kills (acknowledged saves missing or half)
    int hotJournal = 0; // kills that left the database's journal hot
    int acknowledged = 0;
};

// Runs the crash writer over a program folder of its own, kills it with SIGKILL at random
// moments (any time, during a chosen kind of write, or inside the engine's commit), and after
// each kill checks the files: the database is sound, every acknowledged save is there whole,
// no estate lacks its customer or link row or the other way round, no picture record names a
// missing or partial file, and no temporary copy is left in the Pictures folder.
class KillDriver {
public:
    KillDriver(const QString &writerProgram, quint32 randomStart);
    ~KillDriver();
    KillDriver(const KillDriver &) = delete;
    KillDriver &operator=(const KillDriver &) = delete;

    // One kill and its checks; returns what was found wrong (empty when all held). Twelve
    // kills in a row aim at each kind of write at each kind of moment.
    QStringList killOnce();

    const std::map<QString, KindTally> &tallies() const { return m_tallies; }
    // The table of tallies, one line per kind of write.
    QString table() const;
    int strayPictures() const { return m_strayPictures; }

    static const QStringList &kinds();

private:
    struct Operation {
        qint64 seq = 0;
        QString kind;
        QStringList args;
    };
    struct Estate {
        QString tag;
        QString type;
    };
    struct Picture {
        qint64 estateId = 0;
        QString source;
        qint64 size = -1; // known once its content was checked
    };

    bool runUntilKilled(QProcess &writer, QString *trouble);
    void takeLine(const QByteArray &line);
    void apply(const Operation &op, const QStringList &result);
    QStringList check();
    void resolvePending(QStringList &problems);
    void checkListings(QStringList &problems);
    void checkReports(QStringList &problems);
    void checkPictures(QStringList &problems);
    void resyncFromFile();

    QString databaseFile() const;
    QString picturesFolder() const;

    QString m_writer;
    QTemporaryDir m_dir;
    QRandomGenerator m_random;
    QString m_connection;
    qint64 m_nextSeq = 1;
    int m_round = 0;
    std::optional<Operation> m_pending;
    bool m_commitSeen = false;
    std::map<qint64, Estate> m_estates;
    std::map<QString, Picture> m_pictures; // by file name in the Pictures folder
    QStringList m_reports;                 // REPORT.Address of each archived listing
    std::map<QString, KindTally> m_tallies;
    int m_strayPictures = 0;
};

} // namespace crashkit
