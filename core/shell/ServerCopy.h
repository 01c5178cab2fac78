#pragma once

#include <QList>
#include <QPair>
#include <QString>

/// Moving in: copies every table of the local file Data/Data.mdb into the server database that
/// Data/Config.ini names, in one transaction, and checks the row counts table by table.
///
/// The server database must be empty: it may hold only the rows a freshly loaded server schema
/// delivers (print settings row 1, the DirectLogin setting, the account admin, the four units and
/// the four payment methods). Those delivered rows are replaced by the local file's own, so the
/// server holds exactly the local data afterwards, and the shared numbering goes on from the
/// local Config.ini's running number. Any other row refuses the copy and changes nothing.
class ServerCopy
{
public:
    struct TableCount
    {
        QString table;
        int local = 0;
        int server = 0;
    };

    struct Report
    {
        QString source;
        QString server;
        QList<TableCount> tables;
        QString nextNumber; ///< the running number the next receipt receives, "" when kept
        /// The Chinese report: one line per table with its rows, then the total.
        QString text() const;
    };

    /// Copies; throws DatabaseError (nothing copied) when the server kind is not set, the local file
    /// is missing or damaged, the server is not empty or refuses a row, or a count differs.
    static Report copy();

    /// "复制到服务器" from the database navigation: administrators only (others get the rights
    /// text), asks first, then shows the report or the reason it failed. True when copied.
    static bool runFromScreen();

    static QString confirmText();
};
