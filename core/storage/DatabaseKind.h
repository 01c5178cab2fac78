#pragma once

#include <QString>

/// Where the program's data lives, chosen by [Connection] Kind in Data/Config.ini: the local
/// SQLite file Data/Data.mdb ("access", the default) or a PostgreSQL database shared by several
/// workstations ("postgresql", its keys in the [postgresql] section).
enum class DatabaseKind
{
    Local,
    Server
};

inline const QString kConnectionSection = QStringLiteral("Connection");
inline const QString kConnectionKindKey = QStringLiteral("Kind");
inline const QString kLocalKindName = QStringLiteral("access");
inline const QString kServerKindName = QStringLiteral("postgresql");

/// The kind Data/Config.ini names, read at every call. An unknown name throws DatabaseError:
/// a typing error must never send the receipts to the local file unnoticed.
DatabaseKind ConfiguredDatabaseKind();
