/*
 * Runs the --verify and --verify-pdf modes without a window. RunCommandLineVerify builds a core
 * application, drops the program name from its arguments and hands them, with the three standard
 * streams, to VerifyFromCommandLine. That function checks the shape of the arguments and reads the
 * code from input when the text is "-". It then confirms through checkDatabase that the database
 * belongs to this program, and only after that checks the code or the PDF. An AppError thrown
 * anywhere in those two steps becomes exit code 1; otherwise the exit code comes from the verdict.
 */
#include "ui/receipts/CommandLineVerify.h"

#include "core/common/AppError.h"
#include "core/receipts/ReceiptCode.h"
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseKind.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstring>

namespace {

const QString kVerify = QStringLiteral("--verify");
const QString kVerifyPdf = QStringLiteral("--verify-pdf");
const QString kUsage = QStringLiteral("用法：receipts --verify 二维码文本\n"
                                      "      receipts --verify -   （从标准输入读一行）\n"
                                      "      receipts --verify-pdf 文件.pdf");

/// The database must be this program's before anything is read from it.
void checkDatabase()
{
    // A server database is judged only by its server problem; the structure check of the local
    // file is skipped for it.
    if (Database::kind() == DatabaseKind::Server) {
        const QString problem = Database::serverProblem();
        if (!problem.isEmpty())
            throw DatabaseError(problem);
        return;
    }
    // A non-empty text names what is wrong with the local database file and ends the check with a
    // DatabaseError.
    const QString problem = Database::structureProblem(AppPaths::databasePath());
    if (!problem.isEmpty())
        throw DatabaseError(problem);
}

} // namespace

bool IsCommandLineVerify(int argc, char** argv)
{
    // Only the first argument decides, so the flag must come right after the program name; with
    // argc below 2 there is no flag at all.
    return argc >= 2 && (std::strcmp(argv[1], "--verify") == 0 || std::strcmp(argv[1], "--verify-pdf") == 0);
}

int RunCommandLineVerify(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream input(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    // The arguments start with the program name, which VerifyFromCommandLine does not expect.
    arguments.removeFirst();
    return VerifyFromCommandLine(arguments, input, out, err);
}

int VerifyFromCommandLine(const QStringList& arguments, QTextStream& input, QTextStream& out,
                          QTextStream& err)
{
    // The call must have exactly a known flag and a non-empty second word; "--verify" alone, or
    // with a third word, answers 2 with the usage text.
    if (arguments.size() != 2 || (arguments.first() != kVerify && arguments.first() != kVerifyPdf) ||
        arguments.at(1).isEmpty()) {
        err << kUsage << Qt::endl;
        return 2;
    }
    const bool pdf = arguments.first() == kVerifyPdf;
    QString text = arguments.at(1);
    // Only the code form reads standard input; a "-" after --verify-pdf stays a file name. One
    // character beyond the longest code is read, so an over-long line is not cut to exactly a
    // code's length.
    if (!pdf && text == QLatin1String("-"))
        text = input.readLine(ReceiptCode::kMaxLength + 1);
    CodeCheckResult result;
    try {
        // Inside the same try as the check, so a foreign or broken database ends in exit 1 before
        // any receipt is looked up.
        checkDatabase();
        result = pdf ? CheckReceiptPdf(text) : CheckReceiptCode(text);
    } catch (const AppError& e) {
        err << QStringLiteral("无法验证：%1").arg(e.message()) << Qt::endl;
        return 1;
    }
    // A database failure met during the check goes to err alone, without the headline; its exit
    // code still comes from the verdict mapping.
    if (result.verdict == CodeVerdict::DatabaseFailure) {
        err << result.details << Qt::endl;
        return VerdictExitCode(result.verdict);
    }
    out << result.headline << Qt::endl << result.details << Qt::endl;
    return VerdictExitCode(result.verdict);
}
