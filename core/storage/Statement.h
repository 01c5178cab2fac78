#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

/// An SQL statement built line by line, as the screens write them, with every value bound
/// to a '?' marker in order: no value is ever pasted into the text.
class Statement
{
public:
    Statement() = default;
    Statement(std::initializer_list<QString> lines) : m_lines(lines) {}

    Statement& line(const QString& text)
    {
        m_lines.append(text);
        return *this;
    }
    Statement& bind(const QVariant& value)
    {
        m_values.append(value);
        return *this;
    }

    /// The lines joined, each followed by CR LF.
    QString text() const
    {
        QString t;
        for (const QString& l : m_lines)
            t += l + QLatin1String("\r\n");
        return t;
    }
    const QStringList& lines() const { return m_lines; }
    const QVariantList& values() const { return m_values; }

private:
    QStringList m_lines;
    QVariantList m_values;
};
