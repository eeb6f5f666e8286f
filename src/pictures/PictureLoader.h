#pragma once

#include "pictures/PictureFile.h"

#include <QObject>
#include <optional>

template <typename T>
class QFutureWatcher;

namespace pictures {

// Reads pictures off the window's thread, so that a window stays responsive while a large
// picture is decoded. One picture is decoded at a time in the whole program, which keeps the
// memory that reading adds to that of one picture; a reading asked for while another waits or
// runs replaces it, and one whose loader is gone is stopped.
class PictureLoader : public QObject {
    Q_OBJECT
public:
    explicit PictureLoader(QObject *parent = nullptr);
    ~PictureLoader() override;

    // Starts reading the kept picture of that name; `loaded` tells the result later. What is
    // known at once (no such picture, a database that cannot be read) is returned instead,
    // and nothing is read then.
    std::optional<PictureFile::Read> loadKept(const QString &name, QSize box, PictureFile::Fit fit);
    // Starts reading a file anywhere on the disk; `loaded` tells the result.
    void loadFile(const QString &path, QSize box, PictureFile::Fit fit, bool checkEnd = false);
    // Forgets the reading under way, if any: its result is not told.
    void stop();

    bool isLoading() const { return m_current != nullptr; }

signals:
    void loaded(const pictures::PictureFile::Read &picture);

private:
    void start(const PictureFile::Request &request);
    void finish(QFutureWatcher<PictureFile::Read> *watcher);

    QFutureWatcher<PictureFile::Read> *m_current = nullptr;
};

} // namespace pictures
