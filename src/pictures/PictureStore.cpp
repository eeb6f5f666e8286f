/*
 * Keeps a picture file and runs the caller's record writing so that a failure leaves no half
 * result. On a server database the picture row and the records share one transaction. Otherwise
 * the file goes to the Pictures folder and is taken back when recording throws. keepOnServer picks
 * a row name from the same numbered candidates the folder uses.
 */
#include "pictures/PictureStore.h"

#include "store/Database.h"
#include "store/PictureFileRows.h"

#include <QFile>
#include <QFileInfo>

namespace pictures {

QString PictureStore::keepRecorded(const QString &sourceFile, const std::function<void(const QString &)> &record)
{
    if (store::Database::onServer()) {
        store::Transaction transaction;
        const QString name = keepOnServer(sourceFile).name;
        record(name);
        transaction.commit();
        return name;
    }
    const PicturesFolder::Kept kept = PicturesFolder::keep(sourceFile);
    try {
        record(kept.name);
    } catch (...) {
        // Only a file this call made is removed; a file that was already kept with the same
        // content stays.
        PicturesFolder::takeBack(kept);
        throw;
    }
    return kept.name;
}

PicturesFolder::Kept PictureStore::keepOnServer(const QString &sourceFile)
{
    const QByteArray content = PicturesFolder::contentOf(sourceFile);
    const QString fileName = QFileInfo(sourceFile).fileName();
    for (int number = 1; number <= PicturesFolder::MostNamesTried; ++number) {
        const QString name = PicturesFolder::candidateName(fileName, number);
        std::optional<bool> same = store::PictureFileRows::holds(name, content);
        // With no row of this name, the row is added; when adding fails, the name is read again,
        // and a row added elsewhere with the same content is used.
        if (!same) {
            if (store::PictureFileRows::add(name, content))
                return {name, true};
            same = store::PictureFileRows::holds(name, content); // another desk took the name meanwhile
        }
        if (same.value_or(false))
            return {name, false};
    }
    throw Failure(QStringLiteral("No free name for %1 in %2").arg(fileName, store::Database::shownLocation()));
}

std::optional<PictureSource> PictureStore::source(const QString &name)
{
    return PictureFile::kept(name);
}

} // namespace pictures
