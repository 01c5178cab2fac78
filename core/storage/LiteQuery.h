#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QSqlQuery;

struct sqlite3;
struct sqlite3_stmt;

/// One statement straight on the engine under the program's connection, for lists that read
/// tens of thousands of cells: each of them as a QVariant would cost more than the reading itself.
/// On a server connection (no SQLite handle) the same interface reads through a forward-only
/// QSqlQuery, and type() answers the SQLite kind of each value. Every failure throws
/// DatabaseError with the engine's message.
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
    /// on a server connection.
    const char* utf8(int column, qsizetype* size) const;
    /// The value as the Qt driver gives it: qlonglong, double, QString, QByteArray; NULL as a null text.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail() const;
    [[noreturn]] void failQuery() const;
    QVariant cell(int column) const;
    /// Runs the server statement once its values are bound: its columns are known only then.
    void execute() const;

    std::unique_ptr<QSqlQuery> m_query; ///< the path of a server connection

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_bound = 0;
    mutable bool m_started = false;
};
