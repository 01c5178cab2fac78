#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// An error that ends the action in progress; the application's general error report
/// shows its message in a plain box and the program goes on.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    /// The name shown as "异常类名" in error reports.
    virtual QString className() const { return QStringLiteral("AppError"); }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// A text that is not a number, or not a boolean, where one is needed.
class ConvertError : public AppError
{
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("ConvertError"); }
};

/// A statement or connection the database refused.
class DatabaseError : public AppError
{
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("DatabaseError"); }
};
