#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

namespace legacy {

// Why old data could not be read; the text is shown to the user as it is.
class LegacyError : public std::exception {
public:
    explicit LegacyError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// One value of an old row, as the old file typed it.
struct Field {
    enum class Kind {
        Null,    // no value
        Text,    // text: `text`
        Integer, // whole number: `integer`
        Money,   // currency: `integer` holds exact ten-thousandths
        Date,    // date and time: `date` holds the day
        Number,  // any other number: `text` holds it with a '.' decimal point
    };
    Kind kind = Kind::Null;
    QString text;
    qint64 integer = 0;
    QDate date;

    static Field null() { return {}; }
    static Field ofText(const QString &t) { return {Kind::Text, t, 0, {}}; }
    static Field ofInteger(qint64 v) { return {Kind::Integer, {}, v, {}}; }
    static Field ofMoney(qint64 tenThousandths) { return {Kind::Money, {}, tenThousandths, {}}; }
    static Field ofDate(const QDate &d) { return {Kind::Date, {}, 0, d}; }
    static Field ofNumber(const QString &t) { return {Kind::Number, t, 0, {}}; }
};

// The rows of one old table, read one after the other over the columns asked for.
class LegacyRows {
public:
    virtual ~LegacyRows() = default;
    // Moves to the next row; false after the last. Throws LegacyError.
    virtual bool next() = 0;
    // The value of the `column`th column asked for, in the current row.
    virtual Field field(int column) const = 0;
};

// Where old data comes from: an Access file, or a generated source in benchmarks.
class LegacySource {
public:
    virtual ~LegacySource() = default;
    // What the source is, for the report ("Access 2000").
    virtual QString kind() const = 0;
    virtual bool hasTable(const QString &table) = 0;
    // The number of rows the table says it holds (for progress only). Throws LegacyError.
    virtual qint64 rowCount(const QString &table) = 0;
    // The rows of `table` over `columns` (names matched without regard to case). Throws
    // LegacyError when the table or a column is missing or cannot be read.
    virtual std::unique_ptr<LegacyRows> rows(const QString &table, const QStringList &columns) = 0;
    // What went wrong while reading so far, each in words naming its table: a part of the file
    // that could not be read, fewer rows than the table declares. A row that could not be read
    // is missing from the rows, so any of these means rows are missing or wrong.
    virtual QStringList readErrors() const { return {}; }
    // The highest number the table's AutoNumber column has given, when the file keeps it: no
    // row of the table, and no row of another table that refers to one, has a higher key.
    virtual std::optional<qint64> keyCounter(const QString & /*table*/, const QString & /*keyColumn*/)
    {
        return std::nullopt;
    }
};

} // namespace legacy
