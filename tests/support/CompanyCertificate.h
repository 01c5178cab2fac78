#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

/// Makes a company's certificate and key the way an administrator receives them: a .p12 file with
/// a password, made by the openssl command (a self-signed RSA certificate naming `subject`, valid
/// for 30 days) in `folder`. The path of the .p12 file, or an empty text with the reason in `why`.
inline QString MakeCompanyP12(const QString& folder, const QString& subject, const QString& password,
                              QString* why)
{
    QDir().mkpath(folder);
    const QString key = folder + QStringLiteral("/key.pem");
    const QString cert = folder + QStringLiteral("/cert.pem");
    const QString p12 = folder + QStringLiteral("/company.p12");
    const QList<QStringList> steps = {
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"),
         QStringLiteral("-subj"), QStringLiteral("/CN=") + subject, QStringLiteral("-keyout"), key,
         QStringLiteral("-out"), cert},
        {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
         QStringLiteral("-in"), cert, QStringLiteral("-passout"), QStringLiteral("pass:") + password,
         QStringLiteral("-out"), p12},
    };
    for (const QStringList& arguments : steps) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(-1) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            *why = QStringLiteral("openssl %1: %2")
                       .arg(arguments.first(), QString::fromUtf8(openssl.readAllStandardError()));
            return {};
        }
    }
    return p12;
}
