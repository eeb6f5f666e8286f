// kelvora-bench-windows: opens and steps every window that shows estates on generated
// databases of 100,000 and 1,000,000 estates, each figure beside the raw SQLite figure of
// the same work measured in the same run. See README.md.
#include "EstateGenerator.h"
#include "WindowFigures.h"

#include "app/Resources.h"
#include "shell/Messages.h"
#include "server/CopyToServer.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/ServerAddress.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// For each size given with --estates, generates a filled database in a fresh temporary folder and
// times the windows through the bench measure functions. All of them add rows to one FigureTable,
// printed at the end. measureSize fills a BenchContext that those functions share with a counting
// message service and a RawDatabase over the same file. It runs either the prospects step alone or
// all window steps, closes the store, times the start last, and can copy everything to a server to
// time the search there. sizeName labels sizes: 1000000 gives "1M", 100000 gives "100k", and 1500
// gives "1500".
QString sizeName(qint64 estates)
{
    if (estates % 1000000 == 0)
        return QStringLiteral("%1M").arg(estates / 1000000);
    if (estates % 1000 == 0)
        return QStringLiteral("%1k").arg(estates / 1000);
    return QString::number(estates);
}

// Copies the generated estates into the server database (emptied first) and times the search
// window on it, beside the raw read through a connection of the benchmark's own.
bool measureSearchOnServer(const bench::BenchContext &context, const store::ServerAddress &server,
                           bench::FigureTable &table)
{
    try {
        // Points store::Database at the server. A StoreError from any step is caught below, which
        // switches back to the local file.
        store::Database::useServer(server);
        // Empties the tables and resets their identity sequences, so each size is copied into
        // empty tables.
        store::Database::exec(
            QStringLiteral("TRUNCATE EMLAK, MUSTERI, MUSTERI_EMLAK, RESIM, REPORT, PICTURE_FILE RESTART IDENTITY"));
        QElapsedTimer copying;
        copying.start();
        const server::CopyToServer::Counts counts = server::CopyToServer::copy(
            context.databaseFile, QDir(context.programFolder).filePath(QStringLiteral("Pictures")), server);
        // Refreshes the server's planner statistics after the bulk copy, so the timed queries are
        // planned for the new rows.
        store::Database::exec(QStringLiteral("ANALYZE"));
        std::printf("%s: copied to the server in %.0f s: %s\n", qPrintable(context.size),
                    bench::milliseconds(copying) / 1000, qPrintable(server::CopyToServer::describe(counts)));
    } catch (const store::StoreError &error) {
        std::fprintf(stderr, "kelvora-bench-windows: %s\n", qPrintable(error.message()));
        store::Database::useServer(std::nullopt);
        return false;
    }
    // A connection with its own name, so the raw reads do not share the store's connection.
    const QString rawConnection = QStringLiteral("bench raw server");
    {
        // The inner scope destroys this handle before removeDatabase, which needs the connection
        // to be out of use.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), rawConnection);
        server.applyTo(raw);
        raw.open();
        bench::measureSearchOnServer(context, rawConnection, table);
        raw.close();
    }
    QSqlDatabase::removeDatabase(rawConnection);
    // Switches back to the local file for the next size.
    store::Database::useServer(std::nullopt);
    return true;
}

bool measureSize(qint64 estates, quint64 randomStart, int runs, const std::optional<store::ServerAddress> &server,
                 bool onlyStart, bool serverOnly, bool onlyProspects, bench::FigureTable &table)
{
    // The folder and its database are removed when this size is finished.
    QTemporaryDir folder;
    bench::BenchContext context;
    context.size = sizeName(estates);
    context.estates = estates;
    context.runs = runs;
    context.programFolder = folder.path();
    context.databaseFile = QDir(folder.path()).filePath(QStringLiteral("DB/Kelvora.db"));
    QDir(folder.path()).mkpath(QStringLiteral("Pictures"));

    GeneratorOptions options;
    options.estates = int(estates);
    options.randomStart = randomStart;
    options.busyMonthEntries = 20000;
    GeneratedCounts counts;
    QString error;
    QElapsedTimer generating;
    generating.start();
    if (!EstateGenerator::createFilled(context.databaseFile, options, &counts, &error)) {
        std::fprintf(stderr, "kelvora-bench-windows: %s\n", qPrintable(error));
        return false;
    }
    std::printf("\n%s: generated %lld estates, %lld customers, %lld picture records, %lld report entries in %.0f s\n",
                qPrintable(context.size), counts.estates, counts.customers, counts.pictures, counts.reportEntries,
                bench::milliseconds(generating) / 1000);
    // Flushes so the line appears before the long steps even when output is piped.
    std::fflush(stdout);

    shell::Paths::setProgramFolder(folder.path());
    auto messages = std::make_unique<bench::CountingMessages>();
    context.messages = messages.get();
    shell::Messages::install(std::move(messages));
    // `raw` must outlive every step that uses context.raw, which all run within this function.
    bench::RawDatabase raw(context.databaseFile);
    context.raw = &raw;

    // The prospects-only path skips the start and the server steps.
    if (onlyProspects) {
        bench::measureProspects(context, table);
        store::Database::close();
        std::printf("%s: message boxes shown: %d\n", qPrintable(context.size), context.messages->shown);
        return true;
    }
    if (!onlyStart && !serverOnly) {
        bench::measureRecordBars(context, table);
        bench::measureEditRecord(context, table);
        bench::measureCustomerPicker(context, table);
        bench::measureReportPage(context, table);
        bench::measureSearch(context, table);
        bench::measureProspects(context, table);
    }
    store::Database::close();
    // Last: it puts the file into the mode the window program keeps it in.
    if (!serverOnly)
        bench::measureStart(context, table);
    // Runs after the start step even with --server-only.
    if (server && !measureSearchOnServer(context, *server, table))
        return false;
    std::printf("%s: message boxes shown: %d\n", qPrintable(context.size), context.messages->shown);
    return true;
}

// The offscreen platform says it cannot pass size hints on every window opened; nothing else is dropped.
QtMessageHandler defaultMessageHandler = nullptr;

// Drops only messages containing "propagateSizeHints" and passes the rest to the previous handler.
void quietOffscreenWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        defaultMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before QApplication, so warnings raised while it is built are filtered too.
    defaultMessageHandler = qInstallMessageHandler(quietOffscreenWarnings);
    QApplication app(argc, argv);
    kelvoraInitResources();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times every window that shows estates on large databases."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("estates"),
                      QStringLiteral("Comma-separated sizes to generate (default 100000,1000000)."),
                      QStringLiteral("N,..."), QStringLiteral("100000,1000000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs of each step (default 7)."),
                      QStringLiteral("N"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("random-start"), QStringLiteral("Fixed random start of the generator."),
                      QStringLiteral("N"), QStringLiteral("20240601")});
    parser.addOption({QStringLiteral("server"),
                      QStringLiteral("Also time the search window on this server database (made with "
                                     "--create-server-database; its rows are replaced)."),
                      QStringLiteral("ADDRESS")});
    parser.addOption({QStringLiteral("only-start"),
                      QStringLiteral("Time only the program's start and the saves beside its daily backup.")});
    parser.addOption(
        {QStringLiteral("only-prospects"), QStringLiteral("Time only a wish's listings and a listing's prospects.")});
    parser.addOption(
        {QStringLiteral("server-only"), QStringLiteral("Time the search window on the server only (with --server).")});
    parser.process(app);
    std::optional<store::ServerAddress> server;
    if (parser.isSet(QStringLiteral("server"))) {
        QString error;
        server = store::ServerAddress::parse(parser.value(QStringLiteral("server")), &error);
        // A bad address exits with 2, apart from the 1 used when a measurement fails.
        if (!server) {
            std::fprintf(stderr, "kelvora-bench-windows: %s\n", qPrintable(error));
            return 2;
        }
    }
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    const quint64 randomStart = parser.value(QStringLiteral("random-start")).toULongLong();
    std::printf("Cores: %ld, runs: %d (medians)\n", sysconf(_SC_NPROCESSORS_ONLN), runs);

    bench::FigureTable table;
    // SkipEmptyParts ignores empty entries such as a trailing comma.
    for (const QString &size : parser.value(QStringLiteral("estates")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The first size that fails stops the program, and the table is not printed.
        if (!measureSize(size.toLongLong(), randomStart, runs, server, parser.isSet(QStringLiteral("only-start")),
                         parser.isSet(QStringLiteral("server-only")), parser.isSet(QStringLiteral("only-prospects")),
                         table))
            return 1;
    }
    table.print();
    return 0;
}
