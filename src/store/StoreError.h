#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace store {

// A failure of the record store, carrying the engine's message text.
class StoreError : public std::exception {
public:
    explicit StoreError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    // The failures of reading a row that is not there, and a value that is not stored.
    static StoreError noCurrentRecord() { return StoreError(QStringLiteral("No current record.")); }
    static StoreError invalidUseOfNull() { return StoreError(QStringLiteral("Invalid use of Null")); }
    const QString &message() const { return m_message; }

    // A text longer than its column's limit (in characters), as the engine refused it.
    struct TooLong {
        QString column;
        int limit = 0;
    };
    std::optional<TooLong> tooLong() const;

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace store
