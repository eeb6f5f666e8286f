// Prepares a program folder: DB/Kelvora.db from the schema and an empty Pictures/,
// each only when missing. An existing database is never touched.
#include "app/Resources.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvora-makedb PROGRAM_FOLDER\n");
        return 2;
    }
    kelvoraInitResources();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString database = folder.filePath(QStringLiteral("DB/Kelvora.db"));
    if (!folder.mkpath(QStringLiteral("Pictures"))) {
        std::fprintf(stderr, "cannot create %s/Pictures\n", argv[1]);
        return 1;
    }
    if (QFileInfo::exists(database))
        return 0;
    QString error;
    if (!store::Schema::createDatabase(database, &error)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(database), qPrintable(error));
        return 1;
    }
    std::printf("Prepared %s\n", qPrintable(database));
    return 0;
}
