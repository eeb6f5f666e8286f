#pragma once

#include "shell/FileError.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace shell {

// A file that is written whole or not at all. What is written goes to a temporary file beside
// the target (so that the rename stays within one file system); commit() flushes it to the
// disk, checks that every byte arrived, and renames it over the target. Until then, and after
// any failure, the target is as it was; the temporary file is removed when the object goes
// without a commit. Failures are FileErrors naming the target and the cause in the user's
// words ("The disk is full…").
class WholeFile : public QIODevice {
    Q_OBJECT
public:
    explicit WholeFile(const QString &target);
    ~WholeFile() override;
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Creates the temporary file and opens this device on it for writing.
    void create();
    // Makes the written content the target's; the first failed write, a failed flush or a
    // short file is thrown instead.
    void commit();
    // Throws when a write has failed (which then also undoes the file), to tell the disk's
    // fault rather than a writer's own report of it.
    void checkWrites();

    QString target() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }
    bool isSequential() const override { return true; }

    // The words for a failure to write `path` whose system error number is `error`.
    static QString failure(const QString &path, int error);
    // Writes `content` as the whole of `target`.
    static void write(const QString &target, const QByteArray &content);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void discard();
    [[noreturn]] void fail(int error);

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    int m_writeError = 0;
    qint64 m_written = 0;
    bool m_committed = false;
};

} // namespace shell
