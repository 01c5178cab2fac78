#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class QSqlQuery;

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

/// One statement straight on the engine under the program's connection, for lists that read
/// tens of thousands of cells: each of them as a QVariant would cost more than the reading itself.
/// On a server connection the statement goes straight to libpq on the Qt driver's own connection
/// (one round trip, the values bound as texts, the rows read as the server's texts), and type()
/// answers the SQLite kind of each value; should the driver still be reading another result on
/// that connection, it runs through a forward-only QSqlQuery instead. Outside a transaction the
/// question which copy of the server's tables is open goes in the same round trip, ahead of the
/// statement, whose rows are thrown away when the tables were restored meanwhile: so it is for
/// reads only. Every failure throws DatabaseError with the engine's message.
class LiteQuery
{
public:
    explicit LiteQuery(const QString& sql);
    ~LiteQuery();
    LiteQuery(const LiteQuery&) = delete;
    LiteQuery& operator=(const LiteQuery&) = delete;

    /// Binds the next markers in order, as the Qt driver binds them (a null text binds NULL).
    void bind(const QVariantList& values);
    void bind(const QVariant& value);
    /// Moves to the next row; false after the last. Throws when values are missing for markers.
    bool next();
    /// Ready to run again with values bound anew; the statement stays prepared (a batch runs one
    /// statement for each of its receipts). Rows of the last run not read yet are dropped.
    void rerun();

    int columnCount() const;
    /// The column's name as the Qt driver gives it (without double quotes).
    QString columnName(int column) const;
    /// The stored kind of the value: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    /// The value's text: a text as stored, numbers in their shortest form, NULL as a null text.
    QString text(int column) const;
    /// The UTF-8 bytes of a value whose type() is SQLITE_TEXT, valid until the next row; nullptr
    /// where the driver reads the rows (its values come as QVariants).
    const char* utf8(int column, qsizetype* size) const;
    /// The value as the Qt driver gives it: qlonglong, double, QString, QByteArray; NULL as a null text.
    QVariant value(int column) const;

    /// `sql` with its "?" markers numbered as the server wants them ($1, $2 …); a "?" inside
    /// quotes stays.
    static QByteArray numberedMarkers(const QString& sql);

private:
    [[noreturn]] void fail() const;
    [[noreturn]] void failQuery() const;
    QVariant cell(int column) const;
    /// The bytes of a value whose type() is SQLITE_BLOB.
    QByteArray bytes(int column) const;
    /// Runs the server statement once its values are bound: its columns are known only then.
    void execute() const;
    void executeOnServer() const;
    /// Runs the statement on the server in one round trip with the question which copy of the
    /// tables is open; throws when they were restored meanwhile.
    void executeAfterIdentity(const QByteArray& sql, int count, const char* const* values, const int* lengths,
                              const int* formats) const;
    [[noreturn]] void failOnServer() const;
    /// The cell of the current row on the libpq path.
    const char* serverText(int column) const;
    bool serverNull(int column) const;

    /// Whether this is a statement of the server (either path).
    bool onServer() const { return m_pg || m_query; }

    mutable std::unique_ptr<QSqlQuery> m_query; ///< a server connection the driver is still reading on

    // The libpq path of a server connection.
    QSqlDatabase m_server;
    mutable pg_conn* m_pg = nullptr;
    QString m_sql;
    QVariantList m_values;
    mutable pg_result* m_result = nullptr;
    mutable int m_row = -1;
    mutable int m_rows = 0;
    mutable std::vector<int> m_kinds;   ///< per column, the SQLite kind of its values that are not null
    mutable bool m_identityDue = false; ///< the server's tables not yet checked for a restore

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_bound = 0;
    mutable bool m_started = false;
};
