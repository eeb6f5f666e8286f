#pragma once

#include <QString>
#include <exception>

namespace store {

// A failure of the record store, carrying the engine's message text.
class StoreError : public std::exception {
public:
    explicit StoreError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace store
