/*
 * Checks that WholeFile::write either replaces a file whole or leaves it as it was. Each row sets
 * up what stands at the target path: nothing, a 5000-byte file only its owner may read and write,
 * a link to such a file, or a folder. Some rows also add a full disk. The test then writes 20000
 * bytes and compares the folder listing, the error message, the contents, the link and the
 * permissions.
 */
#include "DiskFull.h"
#include "TestRegistry.h"

#include "shell/WholeFile.h"
#include "store/FaultWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>

using shell::WholeFile;

namespace {

enum class Before { Nothing, PrivateFile, LinkToFile, Folder };

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t permissionsOf(const QString &file)
{
    struct stat status{};
    // The mask keeps only the permission and special bits, dropping the file type; a failed stat
    // gives 0, which matches neither 0644 nor 0600.
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

Q_DECLARE_METATYPE(Before)

// A file written whole or not at all, whatever was there before and whatever fails.
class WholeFileTest : public QObject {
    Q_OBJECT
private slots:
    void writesWholeOrLeavesWhatWasThere_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<bool>("diskFull");
        // The expected reason follows the fixed prefix checked at 322, so a row with a reason must
        // throw.
        QTest::addColumn<QString>("failure"); // empty: it writes
        const QString full = store::FaultWords::diskFull();
        QTest::newRow("a new file") << Before::Nothing << false << QString();
        QTest::newRow("over a file only its owner reads") << Before::PrivateFile << false << QString();
        QTest::newRow("through a link") << Before::LinkToFile << false << QString();
        QTest::newRow("full disk, new file") << Before::Nothing << true << full;
        QTest::newRow("full disk, over a file") << Before::PrivateFile << true << full;
        QTest::newRow("full disk, through a link") << Before::LinkToFile << true << full;
        QTest::newRow("a folder of that name") << Before::Folder << false << QStringLiteral("Is a directory.");
    }
    void writesWholeOrLeavesWhatWasThere()
    {
        QFETCH(Before, before);
        QFETCH(bool, diskFull);
        QFETCH(QString, failure);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("list.csv"));
        const QString linked = folder.filePath(QStringLiteral("real.csv"));
        const QByteArray old(5000, 'o');
        const QByteArray content(20000, 'n');
        // Through a link, both the data and any error message concern the link's target real.csv,
        // not list.csv.
        const QString written = before == Before::LinkToFile ? linked : target;
        if (before == Before::PrivateFile || before == Before::LinkToFile) {
            QFile file(written);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        if (before == Before::LinkToFile)
            QVERIFY(QFile::link(QStringLiteral("real.csv"), target));
        if (before == Before::Folder)
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("list.csv")));
        // Hidden and system entries are listed too, so the comparison at 317 catches any leftover
        // temporary file.
        const QStringList namesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        QString thrown;
        {
            // The optional ends the full disk at the close of this block, before the checks below
            // read any files.
            std::optional<testsupport::DiskFullAfter> full;
            if (diskFull)
                full.emplace(8000);
            try {
                WholeFile::write(target, content);
            } catch (const shell::FileError &error) {
                thrown = error.message();
            }
        }

        // Only a successful write of a new file adds an entry; every failure, and every write over
        // something existing, leaves the listing unchanged.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
                 namesBefore
                     + (before == Before::Nothing && failure.isEmpty() ? QStringList{QStringLiteral("list.csv")}
                                                                       : QStringList{}));
        if (!failure.isEmpty()) {
            QCOMPARE(thrown, QStringLiteral("The file %1 cannot be written: %2").arg(written, failure));
            // A folder or an absent file has no old content to keep.
            if (before != Before::Nothing && before != Before::Folder)
                QCOMPARE(contentOf(written), old);
            return;
        }
        QCOMPARE(thrown, QString());
        QCOMPARE(contentOf(written), content);
        // A link stays a link: the write goes through it instead of replacing it.
        QCOMPARE(QFileInfo(target).isSymLink(), before == Before::LinkToFile);
        // A new file gets 0644; an existing file keeps the 0600 set at 297.
        QCOMPARE(permissionsOf(written), before == Before::Nothing ? mode_t(0644) : mode_t(0600));
    }
};

KELVORA_TEST(WholeFileTest)
#include "tst_WholeFile.moc"
