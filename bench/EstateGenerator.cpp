/*
 * Writes a reproducible benchmark database from the fixed name, street and place tables below.
 * fill opens its own connection and seeds one mt19937_64 from options.randomStart. Inside a single
 * BEGIN IMMEDIATE transaction it writes the listings first and the report entries second. Both
 * steps draw from the same generator in a fixed order, so the same options reproduce the same
 * rows. Connection owns the SQLite handle and every statement it prepared, and turns each SQLite
 * failure into std::runtime_error, which fill catches and reports through its error string.
 */
#include "EstateGenerator.h"

#include "store/Money.h"
#include "store/Schema.h"
#include "store/SearchKeys.h"

#include <QDate>
#include <QFile>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// A state is always picked together with a city of that state, so the two columns of a row agree.
struct Place {
    const char *state;
    const char *city;
};

// Every text fits the column limits of the schema (states and cities 15 characters).
const Place Places[] = {
    {"Texas", "Austin"},
    {"Texas", "Dallas"},
    {"Texas", "Houston"},
    {"Texas", "El Paso"},
    {"Texas", "San Antonio"},
    {"California", "Los Angeles"},
    {"California", "San Diego"},
    {"California", "San Francisco"},
    {"California", "Sacramento"},
    {"California", "Fresno"},
    {"New York", "New York"},
    {"New York", "Buffalo"},
    {"New York", "Albany"},
    {"Florida", "Miami"},
    {"Florida", "Orlando"},
    {"Florida", "Tampa"},
    {"Florida", "Jacksonville"},
    {"Illinois", "Chicago"},
    {"Illinois", "Springfield"},
    {"Ohio", "Columbus"},
    {"Ohio", "Cleveland"},
    {"Ohio", "Dayton"},
    {"Georgia", "Atlanta"},
    {"Georgia", "Savannah"},
    {"Washington", "Seattle"},
    {"Washington", "Spokane"},
    {"Oregon", "Portland"},
    {"Oregon", "Eugene"},
    {"Idaho", "Boise"},
    {"Idaho", "Coeur d'Alene"},
    {"Utah", "Salt Lake City"},
    {"Utah", "Provo"},
    {"Colorado", "Denver"},
    {"Colorado", "Boulder"},
    {"Arizona", "Phoenix"},
    {"Arizona", "Tucson"},
    {"Nevada", "Las Vegas"},
    {"Nevada", "Reno"},
    {"Massachusetts", "Boston"},
    {"Massachusetts", "Worcester"},
    {"Pennsylvania", "Philadelphia"},
    {"Pennsylvania", "Pittsburgh"},
    {"North Carolina", "Charlotte"},
    {"North Carolina", "Raleigh"},
    {"Tennessee", "Nashville"},
    {"Tennessee", "Memphis"},
    {"Michigan", "Detroit"},
    {"Michigan", "Ann Arbor"},
    {"Minnesota", "Minneapolis"},
    {"Louisiana", "New Orleans"},
    // Places written with letters beyond ASCII, for searches typed without them.
    {"İstanbul", "Kadıköy"},
    {"İstanbul", "Üsküdar"},
    {"İzmir", "Karşıyaka"},
    {"Bayern", "München"},
    {"São Paulo", "São Paulo"},
};

const char *const Streets[] = {
    "Oak",    "Maple",   "Cedar",  "Elm",    "Pine",       "Walnut",  "Willow",    "Birch",    "Lake",
    "Hill",   "Park",    "Main",   "Church", "Mill",       "River",   "Sunset",    "Highland", "Meadow",
    "Forest", "Spring",  "Valley", "Ridge",  "Washington", "Lincoln", "Jefferson", "Madison",  "Franklin",
    "Adams",  "Jackson", "Harbor", "Bay",    "Chestnut",   "Hickory", "Magnolia",  "Dogwood",  "Aspen",
};
const char *const StreetKinds[] = {"Street", "Avenue", "Road", "Lane", "Drive", "Court", "Place", "Boulevard", "Way"};
const char *const Details[] = {
    "2 bedrooms, 1 bath",   "3 bedrooms, 2 baths, garage", "Studio near downtown", "4 bedrooms, pool",
    "Corner lot, new roof", "Furnished, pets allowed",     "Ground floor, garden", "Lake view, 2 car garage",
    "Needs some repairs",   "Close to schools and parks",  "Top floor, balcony",   "Duplex, separate entrances",
    "Office space, 120 m2", "Ranch house on 2 acres",      "Renovated kitchen",
};
const char *const FirstNames[] = {
    "James",  "Mary",    "John",    "Patricia",  "Robert",  "Jennifer", "Michael", "Linda",  "William", "Barbara",
    "David",  "Susan",   "Richard", "Jessica",   "Joseph",  "Sarah",    "Thomas",  "Karen",  "Charles", "Nancy",
    "Daniel", "Lisa",    "Matthew", "Betty",     "Anthony", "Sandra",   "Mark",    "Ashley", "Paul",    "Emily",
    "Steven", "Donna",   "Andrew",  "Michelle",  "Kenneth", "Carol",    "Joshua",  "Amanda", "Kevin",   "Melissa",
    "Brian",  "Deborah", "George",  "Stephanie", "Edward",  "Rebecca",  "Ronald",  "Laura",  "Timothy", "Helen",
};
const char *const LastNames[] = {
    "Smith",    "Johnson",   "Williams", "Brown",    "Jones",    "Garcia",   "Miller",   "Davis",    "Rodriguez",
    "Martinez", "Hernandez", "Lopez",    "Gonzalez", "Wilson",   "Anderson", "Thomas",   "Taylor",   "Moore",
    "Jackson",  "Martin",    "Lee",      "Perez",    "Thompson", "White",    "Harris",   "Sanchez",  "Clark",
    "Ramirez",  "Lewis",     "Robinson", "Walker",   "Young",    "Allen",    "King",     "Wright",   "Scott",
    "Torres",   "Nguyen",    "Hill",     "Flores",   "Green",    "Adams",    "Nelson",   "Baker",    "Hall",
    "Rivera",   "Campbell",  "Mitchell", "Carter",   "Roberts",  "O'Brien",  "O'Connor", "D'Angelo", "Kowalski",
    "Schmidt",  "Novak",     "Yilmaz",   "Kaya",     "Demir",    "Sahin",
};
// Three of the nine entries are empty, so about one customer in three has no second address line.
const char *const SecondLines[] = {"", "", "", "Apt 2B", "Apt 14", "Suite 200", "Unit 7", "PO Box 1182", "Floor 3"};

template <size_t N>
const char *pickFrom(std::mt19937_64 &random, const char *const (&list)[N])
{
    // The 64-bit draw taken modulo N always gives an index from 0 to N - 1.
    return list[random() % N];
}

qint64 between(std::mt19937_64 &random, qint64 low, qint64 high)
{
    // Both ends are inclusive because the range size is high - low + 1: between(random, 1, 9999)
    // yields 1 to 9999. It needs high >= low.
    return low + qint64(random() % quint64(high - low + 1));
}

std::string streetAddress(std::mt19937_64 &random)
{
    // Gives forms such as "482 Maple Lane": a house number, a street and a kind.
    return std::to_string(between(random, 1, 9999)) + ' ' + pickFrom(random, Streets) + ' '
           + pickFrom(random, StreetKinds);
}

std::string phoneNumber(std::mt19937_64 &random)
{
    char text[16];
    // The longest result, e.g. "(989) 555-9999", is 14 characters, which fits the 16-byte buffer
    // with its terminator. %04d zero-pads the line number.
    std::snprintf(text, sizeof text, "(%03d) 555-%04d", int(between(random, 201, 989)), int(between(random, 0, 9999)));
    return text;
}

// Rents are monthly amounts, some with cents; sale prices are round thousands and halves.
store::Money priceFor(std::mt19937_64 &random, bool forRent)
{
    if (forRent) {
        // The multiplier 8 to 120 times 5000 cents gives rents from 400 to 6000 units in steps of
        // 50. One time in four a cent is taken off: multiplier 25 gives 124,999 cents, which is
        // 1249.99. Times 100 turns cents into ten-thousandths.
        const qint64 cents = between(random, 8, 120) * 5000 - (random() % 4 == 0 ? 1 : 0);
        return store::Money::fromTenThousandths(cents * 100);
    }
    // Sale prices run from 90 × 500 = 45,000 to 5000 × 500 = 2,500,000 units, in steps of 500.
    return store::Money::fromUnits(between(random, 90, 5000) * 500);
}

class Connection {
public:
    explicit Connection(const QString &file)
    {
        const QByteArray name = QFile::encodeName(file);
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
        store::SearchKeys::attach(m_db); // the rows get their search keys as they are written
    }
    ~Connection()
    {
        // Every prepared statement is finalized before the handle is closed, because sqlite3_close
        // refuses a handle with unfinalized statements.
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail();
        // Statements are recorded for the destructor and reused for every row rather than prepared
        // again per insert.
        m_statements.push_back(statement);
        return statement;
    }
    // Runs a prepared insert with the values bound so far; returns the new row's key.
    qint64 insert(sqlite3_stmt *statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail();
        // Resetting and clearing the bindings readies the statement for its next row, and no value
        // bound for this row carries into the next one.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // The connection's last rowid is the row just stepped, which is the key the link and
        // picture rows need.
        return sqlite3_last_insert_rowid(m_db);
    }
    // The fallback text covers the case where open left no handle to ask for a message.
    [[noreturn]] void fail() { throw std::runtime_error(m_db ? sqlite3_errmsg(m_db) : "cannot open the database"); }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

void bindText(sqlite3_stmt *statement, int place, const std::string &text)
{
    sqlite3_bind_text(statement, place, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// Each iteration writes one customer, one estate, a link row joining their new keys, and 0 to 4
// picture records. The customer and the estate go first so their keys exist for the link, and the
// estate counts and customer counts grow together.
void fillListings(Connection &db, std::mt19937_64 &random, const GeneratorOptions &options, GeneratedCounts &counts)
{
    sqlite3_stmt *customer =
        db.prepare("INSERT INTO MUSTERI (ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) VALUES (?, ?, ?, ?, ?, ?)");
    // The currency is fixed as 'USD' in the statement text, so only six values are bound.
    sqlite3_stmt *estate = db.prepare("INSERT INTO EMLAK (EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE) "
                                      "VALUES (?, ?, 'USD', ?, ?, ?, ?)");
    sqlite3_stmt *link = db.prepare("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)");
    sqlite3_stmt *picture = db.prepare("INSERT INTO RESIM (EMLAK_ID, RESIM) VALUES (?, ?)");

    for (int i = 0; i < options.estates; ++i) {
        bindText(customer, 1, pickFrom(random, FirstNames));
        bindText(customer, 2, pickFrom(random, LastNames));
        bindText(customer, 3, streetAddress(random));
        bindText(customer, 4, pickFrom(random, SecondLines));
        bindText(customer, 5, phoneNumber(random));
        // A second number is drawn for only two customers in three; the rest get an empty text.
        // Drawing varies with the generator's state, but deterministically, so reproducibility
        // holds.
        bindText(customer, 6, random() % 3 == 0 ? std::string() : phoneNumber(random));
        const qint64 customerId = db.insert(customer);

        // 45 draws in 100 make a rental; the others are sales.
        const bool forRent = random() % 100 < 45;
        const Place &place = Places[random() % std::size(Places)];
        bindText(estate, 1, forRent ? "For Rent" : "For Sale");
        // Prices are stored as integer ten-thousandths of a unit.
        sqlite3_bind_int64(estate, 2, priceFor(random, forRent).tenThousandths());
        bindText(estate, 3, pickFrom(random, Details));
        bindText(estate, 4, streetAddress(random));
        bindText(estate, 5, place.state);
        bindText(estate, 6, place.city);
        const qint64 estateId = db.insert(estate);

        sqlite3_bind_int64(link, 1, estateId);
        sqlite3_bind_int64(link, 2, customerId);
        db.insert(link);

        // Picture names follow the estate key and the picture's place, e.g. estate17_2.jpg.
        const int pictures = int(random() % 5);
        for (int p = 1; p <= pictures; ++p) {
            sqlite3_bind_int64(picture, 1, estateId);
            bindText(picture, 2, "estate" + std::to_string(estateId) + '_' + std::to_string(p) + ".jpg");
            db.insert(picture);
        }
        counts.pictures += pictures;
        ++counts.estates;
        ++counts.customers;
    }
}

// Report entries of estates closed over the eight years before a fixed day.
void fillReport(Connection &db, std::mt19937_64 &random, const GeneratorOptions &options, GeneratedCounts &counts)
{
    sqlite3_stmt *entry =
        db.prepare("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) VALUES (?, ?, ?, ?, ?, ?)");
    const QDate lastDay(2024, 12, 31);
    // The multiplication is done in 64 bits before the division: 100,000 estates at 2 per ten
    // gives 20,000 spread entries. busyMonthEntries are added after those.
    const qint64 spread = qint64(options.estates) * options.reportEntriesPerTenEstates / 10;
    const QDate busyMonth(BusyMonthYear, BusyMonth, 1);
    for (qint64 i = 0; i < spread + options.busyMonthEntries; ++i) {
        const bool forRent = random() % 100 < 45;
        const Place &place = Places[random() % std::size(Places)];
        // Spread entries fall 0 to 2920 days before lastDay. The rest land on a day of the busy
        // month, from offset 0 to daysInMonth - 1, so June gives the 1st to the 30th.
        const QDate day = i < spread ? lastDay.addDays(-between(random, 0, 8 * 365))
                                     : busyMonth.addDays(between(random, 0, busyMonth.daysInMonth() - 1));
        // ISO text (yyyy-MM-dd) sorts in date order.
        bindText(entry, 1, day.toString(Qt::ISODate).toStdString());
        bindText(entry, 2, streetAddress(random));
        bindText(entry, 3, forRent ? "For Rent" : "For Sale");
        bindText(entry, 4, place.city);
        bindText(entry, 5, place.state);
        sqlite3_bind_int64(entry, 6, priceFor(random, forRent).tenThousandths());
        db.insert(entry);
        ++counts.reportEntries;
    }
}

} // namespace

bool EstateGenerator::createFilled(const QString &databaseFile, const GeneratorOptions &options,
                                   GeneratedCounts *counts, QString *error)
{
    // Creating the schema must succeed first; its failure returns with `error` as that step set
    // it.
    if (!store::Schema::createDatabase(databaseFile, error))
        return false;
    return fill(databaseFile, options, counts, error);
}

bool EstateGenerator::fill(const QString &databaseFile, const GeneratorOptions &options, GeneratedCounts *counts,
                           QString *error)
{
    // Counts reach the caller only after COMMIT succeeds, so a failure leaves *counts untouched.
    GeneratedCounts made;
    try {
        Connection db(databaseFile);
        std::mt19937_64 random(options.randomStart);
        // BEGIN IMMEDIATE takes the write lock up front. If anything throws, the Connection is
        // destroyed without COMMIT, and SQLite rolls back the open transaction when it closes.
        db.exec("BEGIN IMMEDIATE");
        fillListings(db, random, options, made);
        fillReport(db, random, options, made);
        db.exec("COMMIT");
    } catch (const std::exception &failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return false;
    }
    if (counts)
        *counts = made;
    return true;
}
