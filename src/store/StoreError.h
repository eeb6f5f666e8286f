#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace store {

// A failure of the record store, carrying the engine's message text.
class StoreError : public std::exception {
public:
    explicit StoreError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}

    // The failures of reading a row that is not there, and a value that is not stored.
    static StoreError noCurrentRecord() { return StoreError(QStringLiteral("No current record.")); }
    static StoreError invalidUseOfNull() { return StoreError(QStringLiteral("Invalid use of Null")); }
    // A fault of the machine (full disk, failing disk, database held by another program),
    // told in words the user can act on.
    static StoreError machineFault(QString words)
    {
        StoreError error(std::move(words));
        error.m_machineFault = true;
        return error;
    }
    bool isMachineFault() const { return m_machineFault; }

    // The engine's code of the failure (a server's SQLSTATE), when it gave one.
    const QString &engineCode() const { return m_engineCode; }
    StoreError withEngineCode(QString code) const
    {
        StoreError error = *this;
        error.m_engineCode = std::move(code);
        return error;
    }

    // What another desk did to the listing meanwhile, told in words the user can act on;
    // nothing was written.
    enum class DeskConflict { None, Changed, Closed };
    static StoreError listingChanged()
    {
        return withDeskConflict(DeskConflict::Changed,
                                QStringLiteral("This listing was changed at another desk. The window now shows what is "
                                               "stored; make your changes again if they are still needed."));
    }
    static StoreError listingClosed()
    {
        return withDeskConflict(DeskConflict::Closed,
                                QStringLiteral("This listing no longer exists: it was closed at another desk. "
                                               "Nothing was saved."));
    }
    DeskConflict deskConflict() const { return m_deskConflict; }
    bool isDeskConflict() const { return m_deskConflict != DeskConflict::None; }
    const QString &message() const { return m_message; }

    // A text longer than its column's limit (in characters), as the engine refused it.
    struct TooLong {
        QString column;
        int limit = 0;
    };
    std::optional<TooLong> tooLong() const;

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    static StoreError withDeskConflict(DeskConflict conflict, QString words)
    {
        StoreError error(std::move(words));
        error.m_deskConflict = conflict;
        return error;
    }

    QString m_message;
    QByteArray m_utf8;
    bool m_machineFault = false;
    QString m_engineCode;
    DeskConflict m_deskConflict = DeskConflict::None;
};

} // namespace store
