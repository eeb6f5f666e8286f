#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

// While it lives, the print client is pointed at a socket where nothing listens, as on a
// desk without CUPS: the program prints nothing and makes its PDFs on the region's paper.
class NoPrintServer {
public:
    NoPrintServer()
        : m_before(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", QFile::encodeName(m_folder.filePath(QStringLiteral("none.sock"))));
    }
    ~NoPrintServer() { m_before.isNull() ? qunsetenv("CUPS_SERVER") : qputenv("CUPS_SERVER", m_before); }
    NoPrintServer(const NoPrintServer &) = delete;
    NoPrintServer &operator=(const NoPrintServer &) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_before;
};

} // namespace testsupport
