// Saves that meet a full disk, a failing disk or a database another program holds: each
// window of a write tells the user in words, stays as it was, leaves the file as it was,
// and saves when tried again once the fault is gone.
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"
#include "../pictures/PictureFiles.h"

#include "closing/DeleteRecord.h"
#include "pictures/UploadPicture.h"
#include "records/EditRecord.h"
#include "records/NewRecord.h"
#include "shell/Regional.h"
#include "store/Database.h"
#include "store/FaultWords.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <chrono>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using shell::Answer;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

enum class WritePath { NewRecord, EditUpdate, Closing, Upload };
enum class Fault { DiskFull, DiskError, HeldForWriting, HeldWhileReading };

// How long a save waits for a database another program holds: the program's own 5 s in one
// case, a short wait in the others, which prove the same apart from the length.
constexpr std::chrono::milliseconds ProgramsWait{5000};
constexpr std::chrono::milliseconds ShortWait{300};

} // namespace

Q_DECLARE_METATYPE(WritePath)
Q_DECLARE_METATYPE(Fault)

namespace {

// A small tmpfs of the test's own, in a mount namespace of its own (needs CAP_SYS_ADMIN,
// as the CI runs), so that the disk really fills up.
class SmallDisk {
public:
    // Runs the unshare and the remount once per process and keeps the answer, so later rows
    // neither ask again nor unshare a second time; making "/" private and recursive keeps the
    // tmpfs mounted below from showing outside this namespace.
    static bool available()
    {
        static const bool privateMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return privateMounts;
    }

    SmallDisk()
    {
        const QByteArray path = QFile::encodeName(m_mountPoint.path());
        // The tmpfs is mounted over the temporary folder and is capped at 4 MiB, so filling it
        // takes little time; m_mounted records whether the mount worked, and only a mounted disk
        // is unmounted later.
        m_mounted = ::mount("kelvora-test", path.constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH lets the unmount go through even while a file on the disk is still open.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }

    // Writes a filler file until the disk refuses another byte.
    void fill()
    {
        QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            qFatal("cannot write the filler");
        // Writes 64 KiB chunks until one is written short, then single bytes until one fails, so
        // the space left over after the last full chunk is used up too; Unbuffered makes each
        // write reach the file system at once rather than sit in Qt's buffer.
        for (qint64 chunk : {qint64(64 * 1024), qint64(1)}) {
            const QByteArray bytes(chunk, 'x');
            while (filler.write(bytes) == chunk) {
            }
        }
    }
    // Deleting the filler gives back all the space it took, so a later save has room again.
    void makeRoom() { QFile::remove(QDir(path()).filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

// No file of the process can grow: every write past its end fails, as on a failing disk.
class NoFileGrows {
public:
    // SIGXFSZ is ignored first, so that a write past the limit fails with an error the program can
    // report instead of ending the process; the old limit and handler are kept for the destructor.
    NoFileGrows()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_before;
        // Only the soft limit is lowered to 0, so the destructor can raise it back to the kept
        // value.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Restores the limit and the handler, so the test's own checks and the retry can write again
    // once the object is gone.
    ~NoFileGrows()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// Another program holding the database: for writing (it began a write), or while reading
// (an open read transaction, which lets a save begin but not commit).
class OtherProgram {
public:
    // Starts the lock holder with the database and "write" or "read" according to the fault, then
    // waits up to 10 s for a first line that begins with "locked"; any other reply ends the run
    // and shows the holder's stderr.
    OtherProgram(const QString &database, Fault fault)
    {
        m_process.start(QStringLiteral(KELVORA_LOCK_HOLDER),
                        {database, fault == Fault::HeldForWriting ? QStringLiteral("write") : QStringLiteral("read")});
        if (!m_process.waitForReadyRead(10000) || !m_process.readLine().startsWith("locked"))
            qFatal("the lock holder did not take the lock: %s", m_process.readAllStandardError().constData());
    }
    ~OtherProgram() { letGo(); }
    // A newline followed by closing stdin tells the holder to let go, and waiting for it to finish
    // makes sure the lock is released before the caller goes on; calling this when the process has
    // already ended does nothing.
    void letGo()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// Both held cases come through default and give the same in-use words.
QString wordsFor(Fault fault)
{
    switch (fault) {
    case Fault::DiskFull:
        return store::FaultWords::diskFull();
    case Fault::DiskError:
        return store::FaultWords::diskError();
    default:
        return store::FaultWords::inUse();
    }
}

struct Snapshot {
    QList<QList<QVariantList>> tables;
    QStringList pictures;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(ProgramFolder &folder)
{
    Snapshot s;
    // Tables without an id column are ordered by rowid, and the rowid is part of each row, so a
    // row that is added, removed or changed shows up as a difference even when its values repeat
    // another row's.
    for (const char *sql : {"SELECT * FROM EMLAK ORDER BY EMLAK_ID", "SELECT * FROM MUSTERI ORDER BY MUSTERI_ID",
                            "SELECT rowid, * FROM MUSTERI_EMLAK ORDER BY rowid", "SELECT * FROM RESIM ORDER BY ID",
                            "SELECT rowid, * FROM REPORT ORDER BY rowid"})
        s.tables.append(folder.rows(QString::fromLatin1(sql)));
    // Hidden and system entries are listed as well, so any extra file left in the pictures folder
    // also counts as a change.
    s.pictures = QDir(folder.picturesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return s;
}

// One write window, brought to the moment before its save, as a user would.
class WriteWindow {
public:
    // Closing and Upload windows are built with a null parent, so m_window owns them alone.
    explicit WriteWindow(WritePath path)
        : m_path(path)
    {
        switch (path) {
        case WritePath::NewRecord:
            m_window = std::make_unique<NewRecord>();
            break;
        case WritePath::EditUpdate:
            m_window = std::make_unique<EditRecord>();
            break;
        case WritePath::Closing:
            m_window = std::make_unique<DeleteRecord>(nullptr);
            break;
        case WritePath::Upload:
            m_window = std::make_unique<UploadPicture>(nullptr);
            break;
        }
    }

    // Shows the window and fills it in as a user would before saving.
    ui::Done prepare(const QString &pictureSource)
    {
        m_window->show();
        QWidget &w = *m_window;
        switch (m_path) {
        case WritePath::NewRecord:
            return ui::typeInto(w, QStringLiteral("txtIsim"), QStringLiteral("Ada"))
                .then([&] { return ui::typeInto(w, QStringLiteral("txtSoyad"), QStringLiteral("Byron")); })
                .then([&] { return ui::click(w, QStringLiteral("optEmlakTipi(0)")); })
                .then([&] { return ui::typeInto(w, QStringLiteral("txtEmlakAdres"), QStringLiteral("5 Fault Lane")); })
                .then([&] { return ui::typeInto(w, QStringLiteral("txtMiktar"), QStringLiteral("2500")); });
        case WritePath::EditUpdate:
            return ui::click(w, QStringLiteral("cmdEditEstate")).then([&] {
                return ui::typeInto(w, QStringLiteral("txtEstateAdress"), QStringLiteral("5 Fault Lane"));
            });
        // A closing save needs nothing filled in first.
        case WritePath::Closing:
            return {};
        case WritePath::Upload:
            // Choosing the picture can fail; the row then fails with that reason instead of going
            // on to save.
            if (!picturefiles::choose(*static_cast<UploadPicture *>(m_window.get()), pictureSource))
                return ui::Done::failed(QStringLiteral("the chosen picture's preview did not come"));
            return {};
        }
        return {};
    }

    ui::Done save(ServiceDoubles &doubles)
    {
        switch (m_path) {
        case WritePath::NewRecord:
            return ui::clickToolbar(*m_window, QStringLiteral("Save"));
        case WritePath::EditUpdate:
            return ui::click(*m_window, QStringLiteral("cmdEstateUpdate"));
        case WritePath::Closing:
            // The message double gives Yes and then Ok, answering the prompts the closing save
            // raises in the order they come.
            doubles.messages->answers = {Answer::Yes, Answer::Ok};
            return ui::click(*m_window, QStringLiteral("cmdKayitSil"));
        case WritePath::Upload:
            return ui::click(*m_window, QStringLiteral("cmdKaydet"));
        }
        return {};
    }

    // What the user sees of the window: still open, and what was typed or chosen.
    QStringList shown() const
    {
        // Starts with whether the window is still open, then adds every line edit as name=text, so
        // a window that closed or cleared a box during the failed save compares unequal.
        QStringList state{m_window->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
        for (const QLineEdit *box : m_window->findChildren<QLineEdit *>())
            state.append(box->objectName() + QLatin1Char('=') + box->text());
        // For EditRecord the mode is added as a number, so a failed save that changes the mode is
        // caught as well.
        if (m_path == WritePath::EditUpdate)
            state.append(QString::number(int(static_cast<EditRecord *>(m_window.get())->mode())));
        return state;
    }

private:
    WritePath m_path;
    std::unique_ptr<QWidget> m_window;
};

} // namespace

class MachineFaults : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2026, 3, 15)};

private slots:
    void failedSaveIsToldInWordsAndWritesNothing_data()
    {
        QTest::addColumn<WritePath>("path");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("programsWait"); // the program's own busy timeout, else a short one
        // Each of the four paths gets disk full, held for writing and held while reading, and the
        // three rows added after the loop add disk error for every path except upload: 15 rows in
        // all.
        const std::pair<const char *, WritePath> paths[] = {{"new record", WritePath::NewRecord},
                                                            {"edit update", WritePath::EditUpdate},
                                                            {"closing", WritePath::Closing},
                                                            {"upload", WritePath::Upload}};
        for (const auto &[name, path] : paths) {
            QTest::addRow("%s, disk full", name) << path << Fault::DiskFull << false;
            // Only "new record, held for writing" waits the program's own 5 s; every other row
            // uses the 300 ms wait to keep the run short.
            QTest::addRow("%s, held for writing", name)
                << path << Fault::HeldForWriting << (path == WritePath::NewRecord);
            QTest::addRow("%s, held while reading", name) << path << Fault::HeldWhileReading << false;
        }
        QTest::addRow("new record, disk error") << WritePath::NewRecord << Fault::DiskError << false;
        QTest::addRow("edit update, disk error") << WritePath::EditUpdate << Fault::DiskError << false;
        QTest::addRow("closing, disk error") << WritePath::Closing << Fault::DiskError << false;
    }

    // Puts the program's own timeout back after every row, whether the row lowered it or not.
    void cleanup() { store::Database::setBusyTimeout(ProgramsWait); }

    void failedSaveIsToldInWordsAndWritesNothing()
    {
        QFETCH(WritePath, path);
        QFETCH(Fault, fault);
        QFETCH(bool, programsWait);
        const std::chrono::milliseconds wait = programsWait ? ProgramsWait : ShortWait;
        if (!programsWait)
            store::Database::setBusyTimeout(ShortWait);
        // For disk full the program folder is placed on the small disk, so the database and
        // pictures live where the space runs out.
        std::unique_ptr<SmallDisk> disk;
        if (fault == Fault::DiskFull) {
            if (!SmallDisk::available())
                QSKIP("a file system of the test's own needs CAP_SYS_ADMIN");
            disk = std::make_unique<SmallDisk>();
            QVERIFY(disk->isMounted());
        }
        QTemporaryDir sources;
        const QString picture =
            picturefiles::write(sources.filePath(QStringLiteral("house1.png")), {64, 48}, Qt::darkGreen);
        ProgramFolder folder(disk ? disk->path() : QString());
        ServiceDoubles doubles;
        folder.addListing();
        // The before state is read and the window is filled in before any fault starts, so those
        // steps still read and write normally.
        const Snapshot before = snapshot(folder);
        WriteWindow window(path);
        KELVORA_DO(window.prepare(picture));
        const QStringList shownBefore = window.shown();

        {
            // The holder and the file-size limit live only in this block; both are let go before
            // the checks below, which read the database and the pictures folder.
            std::unique_ptr<OtherProgram> other;
            std::unique_ptr<NoFileGrows> noGrowth;
            if (fault == Fault::DiskFull)
                disk->fill();
            else if (fault == Fault::DiskError)
                noGrowth = std::make_unique<NoFileGrows>();
            else
                other = std::make_unique<OtherProgram>(folder.databaseFile(), fault);
            QElapsedTimer waited;
            waited.start();
            KELVORA_DO(window.save(doubles));
            // The save must have waited at least four fifths of the busy timeout, so it is shown
            // to have waited for the lock rather than failing at once: 240 ms for the short wait,
            // 4000 ms for the program's own.
            if (other)
                QVERIFY2(waited.elapsed() >= wait.count() * 4 / 5,
                         qPrintable(QStringLiteral("waited %1 ms for the database another program holds, not "
                                                   "the busy timeout of %2 ms")
                                        .arg(waited.elapsed())
                                        .arg(wait.count())));
        }

        QVERIFY(!doubles.messages->isEmpty());
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Error Description: ") + wordsFor(fault));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(window.shown(), shownBefore);
        // No transaction may be left open after the failure, or it could block the retry.
        QVERIFY(!store::Database::inTransaction());
        // The filler is removed before comparing, so the snapshot and the retry run with free
        // space.
        if (disk)
            disk->makeRoom();
        QCOMPARE(snapshot(folder), before);

        // Tried again once the fault is gone, the same save goes through.
        doubles.messages->shown.clear();
        KELVORA_DO(window.save(doubles));
        for (const testsupport::ShownMessage &message : std::as_const(doubles.messages->shown))
            QVERIFY2(!message.text.startsWith(QStringLiteral("Error")), qPrintable(message.text));
        // The retry must change the database or the pictures folder, which proves the save really
        // went through and did not just stay quiet.
        QVERIFY(!(snapshot(folder) == before));
    }
};

KELVORA_TEST(MachineFaults)
#include "tst_MachineFaults.moc"
