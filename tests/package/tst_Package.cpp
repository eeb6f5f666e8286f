// Builds the Debian package from this build tree, unpacks it and runs what it unpacked,
// as a user who installs it would.
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Base name of the desktop, metainfo and icon files the package must ship.
const QString AppId = QStringLiteral("org.kelvora.kelvora");

// Result of one finished process; exitCode stays -1 when it timed out or crashed.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 600000 ms (ten minutes); a process still running is killed and reaped, and its
// result has exitCode -1 and the reason in err.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
        const QString &workingFolder = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(600000)) {
        result.err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash counts as -1 so no test takes it for a pass.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// The package that installed a file, or an empty text. The package database may know a
// library by its /lib or its /usr/lib name, and by its link name or the file it points to.
QString owningPackage(const QString &path)
{
    // canonicalFilePath is empty for a file that does not exist; the empty candidate is skipped
    // below.
    QStringList candidates{path, QFileInfo(path).canonicalFilePath()};
    // Loops over a copy because it appends to candidates: /usr/lib/x86_64-linux-gnu/libz.so.1 also
    // adds /lib/x86_64-linux-gnu/libz.so.1.
    for (const QString &candidate : QStringList(candidates)) {
        if (candidate.startsWith(QLatin1String("/usr/")))
            candidates << candidate.mid(4);
    }
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const Run found = run(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), candidate});
        if (found.exitCode == 0)
            return found.out.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    return QString();
}

// Package names of a Depends field, alternatives included, versions left out.
QSet<QString> dependedPackages(const QString &field)
{
    QSet<QString> names;
    // "libqt6sql6 (>= 6.4), fonts-a | fonts-b" splits into three relations and yields libqt6sql6,
    // fonts-a and fonts-b.
    for (const QString &relation : field.split(QRegularExpression(QStringLiteral("[,|]")), Qt::SkipEmptyParts)) {
        // The first word drops the version condition; the text before ':' drops an architecture
        // qualifier such as ":any".
        const QString name = relation.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// The libraries an executable or a plugin names (NEEDED), found as the loader finds them.
// Sets `trouble` when one is not found.
QStringList neededLibraries(const QString &file, QString *trouble)
{
    // readelf lists the NEEDED names; ldd tells where the loader finds each of them.
    const Run needed = run(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), file});
    const Run resolved = run(QStringLiteral("ldd"), {file});
    if (needed.exitCode != 0 || resolved.exitCode != 0) {
        *trouble = QStringLiteral("readelf or ldd failed on %1: %2%3").arg(file, needed.err, resolved.err);
        return {};
    }
    QStringList libraries;
    // Captures the name in brackets, e.g. "libQt6Core.so.6" from a "(NEEDED) Shared library:
    // [libQt6Core.so.6]" line.
    static const QRegularExpression neededLine(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (auto it = neededLine.globalMatch(needed.out); it.hasNext();) {
        const QString name = it.next().captured(1);
        // ldd writes "name => path" for libraries and the dynamic loader by its path alone.
        const QRegularExpression where(
            QStringLiteral("^\\s*(?:%1 => (\\S+)|(\\S*/%1) \\()").arg(QRegularExpression::escape(name)),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = where.match(resolved.out);
        // Only one of the two branches matches, so the non-empty group is the path.
        const QString path = found.captured(1).isEmpty() ? found.captured(2) : found.captured(1);
        // One missing library ends the whole search with an empty list; callers check trouble, not
        // the list.
        if (path.isEmpty()) {
            *trouble = QStringLiteral("%1 (for %2) is not found by the loader").arg(name, file);
            return {};
        }
        libraries << path;
    }
    return libraries;
}

// The packages that installing `packages` brings along: they and all they depend on, as this
// machine's package database says (of alternatives, the ones installed here).
QSet<QString> withDependencies(const QSet<QString> &packages)
{
    // Walks the dependency graph breadth first: found holds every package met, asked only those
    // first met in this round, and the loop stops when a round meets none.
    QSet<QString> found;
    QStringList next(packages.cbegin(), packages.cend());
    while (!next.isEmpty()) {
        QStringList asked;
        for (const QString &package : std::as_const(next)) {
            if (!found.contains(package)) {
                found.insert(package);
                asked << package;
            }
        }
        next.clear();
        if (asked.isEmpty())
            break;
        // One line per installed package; a name not installed (another alternative, a
        // virtual package) is left out.
        const Run fields =
            run(QStringLiteral("dpkg-query"),
                QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Depends}, ${Pre-Depends}\\n")} + asked);
        for (const QString &line : fields.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            next << dependedPackages(line).values();
    }
    return found;
}

// Opens a SQLite file read-only and returns rows as "a|b" texts; a failure becomes a row, so a
// QCOMPARE prints it instead of an empty list.
QStringList rows(const QString &databaseFile, const QString &sql)
{
    QStringList result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("package-check"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QStringList values;
                    for (int i = 0; i < query.record().count(); ++i)
                        values << query.value(i).toString();
                    result << values.join(QLatin1Char('|'));
                }
            } else {
                result << QStringLiteral("failed: ") + sql;
            }
        } else {
            result << QStringLiteral("cannot open ") + databaseFile;
        }
    }
    // Removed only after the block above has destroyed its handle, since the connection name is
    // fixed.
    QSqlDatabase::removeDatabase(QStringLiteral("package-check"));
    return result;
}

} // namespace

// QtTest runs the slots in the order declared here: firstStart creates the user database that
// laterStarts reopens, and fills m_loaderLog, which the last slot reads.
class PackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installsEveryFileUnderTheSystemPrefix();
    void stagedInstallHoldsEveryFileWhateverThePrefixHolds();
    void lintianFindsNothing();
    void manualPageAndChangelogFollowTheProgram();
    void recommendsTheServerDriverAndTheEmojiFont();
    void launcherAndMetadataValidate();
    void firstStartPreparesTheUsersDatabaseAndSaves();
    void laterStartsUseTheUsersDataAsItIs();
    void dependsNamesEveryPackageTheProgramLinksAndLoads();

private:
    // Maps a package path such as "usr/bin/Kelvora" into the unpacked tree.
    QString unpacked(const QString &path) const { return m_root.filePath(path); }
    // Environment for a run as a user whose home is the given folder.
    QProcessEnvironment freshHome(const QString &home) const;

    // Owns every file the tests make; it is deleted with the test object.
    QTemporaryDir m_work;
    // Where the package's files were extracted.
    QDir m_root;
    QString m_package;
    // Home folder shared by the start tests, so a later start sees what an earlier one saved.
    QString m_home;
    QString m_loaderLog; // what the dynamic loader reported while the program saved
};

// Builds the package from the build tree with CPack's DEB generator and expects exactly one .deb.
void PackageTest::initTestCase()
{
    QVERIFY(m_work.isValid());
    const QString packages = m_work.filePath(QStringLiteral("packages"));
    const Run built = run(QStringLiteral(KELVORA_CPACK),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages,
                           QStringLiteral("--config"), QStringLiteral(KELVORA_BUILD_DIR "/CPackConfig.cmake")},
                          QProcessEnvironment::systemEnvironment(), QStringLiteral(KELVORA_BUILD_DIR));
    QVERIFY2(built.exitCode == 0, qPrintable(built.out + built.err));
    const QStringList debs = QDir(packages).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_package = QDir(packages).filePath(debs.first());

    m_root.setPath(m_work.filePath(QStringLiteral("root")));
    // dpkg-deb -x extracts the files only, without installing or running the package's scripts.
    const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_root.path()});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.err));
    m_home = m_work.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_home));
}

// Without the XDG variables the program's data folder falls back to HOME/.local/share, which
// firstStart expects; offscreen lets it start without a display.
QProcessEnvironment PackageTest::freshHome(const QString &home) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void PackageTest::installsEveryFileUnderTheSystemPrefix()
{
    // Each listing line ends with the path, e.g. "./usr/bin/Kelvora", taken as the last
    // space-separated field.
    const Run listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_package});
    QCOMPARE(listing.exitCode, 0);
    for (const QString &line : listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.section(QLatin1Char(' '), -1);
        // Only the archive root and paths under ./usr/ are allowed.
        QVERIFY2(path == QLatin1String("./") || path.startsWith(QLatin1String("./usr/")), qPrintable(line));
    }

    QStringList expected{QStringLiteral("usr/bin/Kelvora"),
                         QStringLiteral("usr/share/kelvora/DB/Kelvora.db"),
                         QStringLiteral("usr/share/applications/%1.desktop").arg(AppId),
                         QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(AppId),
                         QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(AppId),
                         QStringLiteral("usr/share/doc/kelvora/copyright"),
                         QStringLiteral("usr/share/doc/kelvora/changelog.gz"),
                         QStringLiteral("usr/share/man/man1/Kelvora.1.gz")};
    // Eight PNG sizes, each in its own hicolor folder, e.g. 48x48/apps.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    for (const QString &path : expected)
        QVERIFY2(QFileInfo(unpacked(path)).isFile(), qPrintable(path + QStringLiteral(" is not in the package")));

    // Three of the icons are opened to check their pixels match the folder's size.
    for (int size : {16, 48, 256}) {
        const QImage icon(unpacked(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId)));
        QCOMPARE(icon.size(), QSize(size, size));
    }
    QVERIFY(QFileInfo(unpacked(QStringLiteral("usr/bin/Kelvora"))).isExecutable());
    // Nothing the build tree's working database holds reaches the package.
    QCOMPARE(rows(unpacked(QStringLiteral("usr/share/kelvora/DB/Kelvora.db")),
                  QStringLiteral("SELECT (SELECT count(*) FROM EMLAK) + (SELECT count(*) FROM MUSTERI)"
                                 " + (SELECT count(*) FROM RESIM) + (SELECT count(*) FROM REPORT)")),
             QStringList{QStringLiteral("0")});
    QFile licence(unpacked(QStringLiteral("usr/share/doc/kelvora/copyright")));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    const QByteArray copyright = licence.readAll();
    QVERIFY(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    QVERIFY(copyright.contains("\nLicense: GPL-3+\n"));
    QVERIFY(copyright.contains("\"/usr/share/common-licenses/GPL-3\""));
}

// lintian, Debian's check of a package, finds no error and no warning.
void PackageTest::lintianFindsNothing()
{
    // --fail-on makes any error or warning fail the exit code; a display limit of 0 shows every
    // tag.
    const Run checked =
        run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                        QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_package});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
    // Also fails on any "E: " or "W: " line, in case the exit code does not show it.
    static const QRegularExpression tagLine(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
    QVERIFY2(!checked.out.contains(tagLine), qPrintable(checked.out));
}

// The manual page describes every option --help lists; the changelog's latest entry is this
// version's.
void PackageTest::manualPageAndChangelogFollowTheProgram()
{
    // Options are read from the built program's --help output, so the test follows the program's
    // options as they change.
    const Run help = run(unpacked(QStringLiteral("usr/bin/Kelvora")), {QStringLiteral("--help")}, freshHome(m_home));
    QCOMPARE(help.exitCode, 0);
    const Run page = run(QStringLiteral("gzip"),
                         {QStringLiteral("-dc"), unpacked(QStringLiteral("usr/share/man/man1/Kelvora.1.gz"))});
    QCOMPARE(page.exitCode, 0);
    // The page's source writes hyphens as "\-"; they are turned back so option names match.
    const QString manual = QString(page.out).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QStringList options;
    // "  -p, --pictures FOLDER" gives "--pictures"; the short option, if any, is skipped.
    static const QRegularExpression option(QStringLiteral("^\\s+(?:-\\w, )?(--[a-z-]+)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(help.out); it.hasNext();)
        options << it.next().captured(1);
    // Guards against the pattern matching nothing, which would make the loop below pass vacuously.
    QVERIFY(options.size() >= 10);
    for (const QString &name : std::as_const(options))
        QVERIFY2(manual.contains(QRegularExpression(
                     QStringLiteral("^\\.B[IR]? (.* )?%1( |$)").arg(QRegularExpression::escape(name)),
                     QRegularExpression::MultilineOption)),
                 qPrintable(name + QStringLiteral(" is not described in the manual page")));

    const Run version =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package, QStringLiteral("Version")});
    const Run changelog = run(QStringLiteral("gzip"),
                              {QStringLiteral("-dc"), unpacked(QStringLiteral("usr/share/doc/kelvora/changelog.gz"))});
    QCOMPARE(changelog.exitCode, 0);
    // A Debian changelog's first line starts "kelvora (VERSION) ", and it must carry the package's
    // Version field.
    QVERIFY2(changelog.out.startsWith(QStringLiteral("kelvora (%1) ").arg(version.out.trimmed())),
             qPrintable(changelog.out.section(QLatin1Char('\n'), 0, 0)));
}

// A shared desk needs Qt's PostgreSQL driver and names typed with emoji need a colour emoji
// font: both come as recommended packages, which apt installs unless told otherwise.
void PackageTest::recommendsTheServerDriverAndTheEmojiFont()
{
    const Run field =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package, QStringLiteral("Recommends")});
    QCOMPARE(field.exitCode, 0);
    const QSet<QString> recommends = dependedPackages(field.out);
    // The PostgreSQL driver in Qt's plugin folder; whichever package owns it must be recommended.
    const QString driver = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/sqldrivers/libqsqlpsql.so");
    const QString driverPackage = owningPackage(driver);
    QVERIFY2(!driverPackage.isEmpty(), qPrintable(driver + QStringLiteral(" belongs to no package")));
    QVERIFY2(recommends.contains(driverPackage), qPrintable(driverPackage + QStringLiteral(": ") + field.out));
    QVERIFY2(recommends.contains(QStringLiteral("fonts-noto-color-emoji")), qPrintable(field.out));
}

// Checks a cmake --install with DESTDIR set to a stage folder while the real prefix already holds
// files.
void PackageTest::stagedInstallHoldsEveryFileWhateverThePrefixHolds()
{
    // The real prefix already holds a database and older files: the stage still gets every
    // file, and nothing is written to the real prefix.
    const QString prefix = m_work.filePath(QStringLiteral("prefix"));
    const QString stage = m_work.filePath(QStringLiteral("stage"));
    for (const QString &existing : {QStringLiteral("share/kelvora/DB/Kelvora.db"), QStringLiteral("DB/Kelvora.db")}) {
        QVERIFY(QDir().mkpath(QFileInfo(QDir(prefix).filePath(existing)).absolutePath()));
        QFile file(QDir(prefix).filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an older file");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage);
    const Run installed =
        run(QStringLiteral(KELVORA_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(KELVORA_BUILD_DIR), QStringLiteral("--prefix"), prefix},
            environment);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.out + installed.err));

    // With DESTDIR, the absolute prefix is placed under the stage, so files land in stage +
    // prefix.
    const QDir staged(stage + prefix);
    QVERIFY(QFileInfo(staged.filePath(QStringLiteral("bin/Kelvora"))).isExecutable());
    QCOMPARE(rows(staged.filePath(QStringLiteral("share/kelvora/DB/Kelvora.db")),
                  QStringLiteral("SELECT count(*) FROM EMLAK")),
             QStringList{QStringLiteral("0")});
    QVERIFY(QFileInfo::exists(staged.filePath(QStringLiteral("share/applications/%1.desktop").arg(AppId))));
    // The prefix still holds only the two entries made above.
    QCOMPARE(QDir(prefix).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("DB"), QStringLiteral("share")}));
    QFile untouched(QDir(prefix).filePath(QStringLiteral("share/kelvora/DB/Kelvora.db")));
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArray("an older file"));
}

// Validates the launcher and AppStream metadata with their standard tools, offline and strict,
// then checks their key lines.
void PackageTest::launcherAndMetadataValidate()
{
    const QString desktop = unpacked(QStringLiteral("usr/share/applications/%1.desktop").arg(AppId));
    const Run desktopCheck = run(QStringLiteral("desktop-file-validate"), {desktop});
    // Any text from desktop-file-validate fails, even with exit code 0.
    QVERIFY2(desktopCheck.exitCode == 0 && desktopCheck.out.trimmed().isEmpty(),
             qPrintable(desktopCheck.out + desktopCheck.err));

    const QString metainfo = unpacked(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(AppId));
    const Run metainfoCheck =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--strict"), QStringLiteral("--pedantic"), metainfo});
    QVERIFY2(metainfoCheck.exitCode == 0, qPrintable(metainfoCheck.out + metainfoCheck.err));

    QFile launcher(desktop);
    QVERIFY(launcher.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString entry = QString::fromUtf8(launcher.readAll());
    QVERIFY(entry.contains(QStringLiteral("\nExec=Kelvora\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=%1\n").arg(AppId)));
    QFile metadata(metainfo);
    QVERIFY(metadata.open(QIODevice::ReadOnly));
    QVERIFY(metadata.readAll().contains("<project_license>GPL-3.0-or-later</project_license>"));
}

// LD_DEBUG=files makes the loader log each library it loads and initialises on stderr; the log is
// kept for the Depends test.
void PackageTest::firstStartPreparesTheUsersDatabaseAndSaves()
{
    QProcessEnvironment environment = freshHome(m_home);
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const Run started =
        run(unpacked(QStringLiteral("usr/bin/Kelvora")), {QStringLiteral("--self-test")}, environment, m_home);
    m_loaderLog = started.err;
    QVERIFY2(started.exitCode == 0, qPrintable(started.out));

    const QString data = QDir(m_home).filePath(QStringLiteral(".local/share/Kelvora"));
    const QString database = QDir(data).filePath(QStringLiteral("DB/Kelvora.db"));
    QVERIFY(started.out.contains(QStringLiteral("Data folder: ") + data));
    QVERIFY2(started.out.contains(QStringLiteral("\"Record Saved\"")), qPrintable(started.out));
    QVERIFY(QFileInfo(database).isWritable());
    QVERIFY(QFileInfo(QDir(data).filePath(QStringLiteral("Pictures"))).isDir());
    // The self-test saved one listing with its customer into the user's copy of the database.
    QCOMPARE(rows(database, QStringLiteral("SELECT e.ADRES, e.EMLAKTIPI, e.FIYATI, e.PARABIRIMI, m.ISIM, m.SOYAD"
                                           " FROM EMLAK e JOIN MUSTERI_EMLAK l ON l.EMLAK_ID = e.EMLAK_ID"
                                           " JOIN MUSTERI m ON m.MUSTERI_ID = l.MUSTERI_ID")),
             QStringList{QStringLiteral("1 Self Test Lane|For Sale|15000000|USD|Ada|Lovelace")});
    // The shipped database stays as it came.
    QCOMPARE(
        rows(unpacked(QStringLiteral("usr/share/kelvora/DB/Kelvora.db")), QStringLiteral("SELECT count(*) FROM EMLAK")),
        QStringList{QStringLiteral("0")});
    // Nothing was written beside the program or in the working folder.
    QVERIFY(!QFileInfo::exists(unpacked(QStringLiteral("usr/bin/DB"))));
    QVERIFY(!QFileInfo::exists(QDir(m_home).filePath(QStringLiteral("DB"))));
}

// Reuses the home that firstStart filled, so it must run after it.
void PackageTest::laterStartsUseTheUsersDataAsItIs()
{
    const QString data = QDir(m_home).filePath(QStringLiteral(".local/share/Kelvora"));
    const QString database = QDir(data).filePath(QStringLiteral("DB/Kelvora.db"));
    QVERIFY(QFileInfo::exists(database));
    const QString kelvora = unpacked(QStringLiteral("usr/bin/Kelvora"));

    // A second start takes the folder as it is: the listing saved before is still there.
    const Run again = run(kelvora, {QStringLiteral("--self-test")}, freshHome(m_home), m_home);
    // A later start of the self-test exits with 2 and leaves the single saved row as it was.
    QCOMPARE(again.exitCode, 2);
    QCOMPARE(rows(database, QStringLiteral("SELECT ADRES FROM EMLAK")),
             QStringList{QStringLiteral("1 Self Test Lane")});

    // A database the user deleted is not made again behind their back.
    QVERIFY(QFile::remove(database));
    const Run afterDeleting = run(kelvora, {QStringLiteral("--self-test")}, freshHome(m_home), m_home);
    // With the database gone, the start still exits with 2 and no new file appears.
    QCOMPARE(afterDeleting.exitCode, 2);
    QVERIFY(!QFileInfo::exists(database));
}

// Checks Depends against what the executable links and the Qt plugins it loads at run time.
void PackageTest::dependsNamesEveryPackageTheProgramLinksAndLoads()
{
    const Run field =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package, QStringLiteral("Depends")});
    QCOMPARE(field.exitCode, 0);
    const QSet<QString> depends = dependedPackages(field.out);
    const QString kelvora = unpacked(QStringLiteral("usr/bin/Kelvora"));

    // Every library the executable names is in a package Depends names.
    QString trouble;
    // trouble stays empty when every library was found.
    const QStringList libraries = neededLibraries(kelvora, &trouble);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    QVERIFY(!libraries.isEmpty());
    for (const QString &library : libraries) {
        const QString package = owningPackage(library);
        QVERIFY2(!package.isEmpty(), qPrintable(library + QStringLiteral(" belongs to no package")));
        QVERIFY2(
            depends.contains(package),
            qPrintable(QStringLiteral("%1 (for %2) is missing from Depends: %3").arg(package, library, field.out)));
    }

    // The plugins the program needs, which Qt loads at run time: the SQLite driver, and the
    // platforms offscreen (above) and X11 (here, on an X display as on a desktop). Whatever
    // else Qt loads because the machine has it (image formats, input methods, themes) is no
    // need of the program's.
    QVERIFY2(!m_loaderLog.isEmpty(), "the first start did not run");
    const QString xHome = m_work.filePath(QStringLiteral("home-x"));
    QVERIFY(QDir().mkpath(xHome));
    QProcessEnvironment onDisplay = freshHome(xHome);
    // Without QT_QPA_PLATFORM Qt picks its platform from the X display that xvfb-run provides.
    onDisplay.remove(QStringLiteral("QT_QPA_PLATFORM"));
    onDisplay.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // -a takes a free display number; -s passes the screen size to the X server.
    const Run onX = run(QStringLiteral("xvfb-run"),
                        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"), kelvora,
                         QStringLiteral("--self-test")},
                        onDisplay, xHome);
    QVERIFY2(onX.exitCode == 0, qPrintable(onX.out));

    QStringList loaded;
    // Loader log lines such as "calling init: /usr/lib/.../qt6/plugins/platforms/libqxcb.so" name
    // each plugin that was initialised.
    static const QRegularExpression initLine(QStringLiteral("calling init: (\\S+/qt6/plugins/\\S+)"));
    // The offscreen run from firstStart and the X run together must show all three plugins.
    for (auto it = initLine.globalMatch(m_loaderLog + onX.err); it.hasNext();)
        loaded << it.next().captured(1);
    QStringList plugins;
    // Takes the first loaded path that ends in each plugin's place under qt6/plugins.
    for (const char *needed : {"sqldrivers/libqsqlite.so", "platforms/libqoffscreen.so", "platforms/libqxcb.so"}) {
        const auto found = std::find_if(loaded.cbegin(), loaded.cend(), [&](const QString &path) {
            return path.endsWith(QLatin1String("/qt6/plugins/") + QLatin1String(needed));
        });
        QVERIFY2(found != loaded.cend(),
                 qPrintable(needed + QStringLiteral(" was not loaded; loaded:\n") + loaded.join(QLatin1Char('\n'))));
        plugins << *found;
    }

    // Each of them is in a package Depends names, and what each needs comes with Depends.
    const QSet<QString> installed = withDependencies(depends);
    for (const QString &plugin : plugins) {
        const QString package = owningPackage(plugin);
        QVERIFY2(!package.isEmpty(), qPrintable(plugin + QStringLiteral(" belongs to no package")));
        QVERIFY2(depends.contains(package),
                 qPrintable(QStringLiteral("%1 (for %2) is missing from Depends: %3").arg(package, plugin, field.out)));
        // trouble is reused; it is still empty here because the check above passed.
        const QStringList needs = neededLibraries(plugin, &trouble);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
        for (const QString &library : needs) {
            const QString owner = owningPackage(library);
            QVERIFY2(!owner.isEmpty(), qPrintable(library + QStringLiteral(" belongs to no package")));
            QVERIFY2(installed.contains(owner),
                     qPrintable(QStringLiteral("%1 (for %2, which %3 needs) does not come with Depends: %4")
                                    .arg(owner, library, plugin, field.out)));
        }
    }
}

KELVORA_TEST(PackageTest)
#include "tst_Package.moc"
