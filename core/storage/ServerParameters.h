#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <vector>

/// The values of one statement as libpq takes them, written as the Qt driver writes them into its
/// statements, so that the server stores the same: every value as text of no declared type (the
/// server reads it as the marker's type), NULL for what the driver binds as NULL.
class ServerParameters
{
public:
    explicit ServerParameters(const QVariantList& values);

    int count() const { return int(m_values.size()); }
    const char* const* values() const { return m_values.data(); }
    const int* lengths() const { return m_lengths.data(); }
    /// Every value goes as text.
    const int* formats() const { return m_formats.data(); }

    /// One value's text; `isNull` when the driver binds it as NULL (a null text, bytes, date…).
    static QByteArray text(const QVariant& value, bool* isNull);
    /// `sql` with its "?" markers numbered as the server wants them ($1, $2 …); a "?" inside
    /// quotes stays.
    static QByteArray numberedMarkers(const QString& sql);

private:
    QByteArray m_buffer; ///< every value's text, one after the other
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};
