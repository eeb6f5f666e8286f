#pragma once

#include <QString>
#include <stdexcept>

namespace shell {

// A failure to write, read or trust a file, in the program's own words.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace shell
