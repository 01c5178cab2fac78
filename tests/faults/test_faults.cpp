// Fault drills: kill -9 during adds and edits and during product imports, two copies at once, a
// full disk (settings, receipts and PDF files), damaged database files and settings files in
// foreign encodings; on a shared server database three workstations at once, kill -9 of a writer,
// and the server stopped under an open workstation; automatic backups taken while receipts are
// added, killed, on a full disk, and from two workstations of one server. Each drill prints its
// figures.

#include "core/common/Clock.h"
#include "core/receipts/ReceiptAudit.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/shell/AutoBackup.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupCopyCheck.h"
#include "core/shell/BackupSettings.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/LocalSnapshot.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {

// A child process is waited for as long as it takes: on a loaded machine a drill may run slowly,
// and the test's own time limit ends one that hangs.
constexpr int kAsLongAsItTakes = -1;

// The helper program's path comes only from the FAULTS_WORKER environment variable, decoded with
// the local 8-bit encoding; when it is unset the result is empty, and initTestCase then stops the
// whole run before any drill starts a process.
QString workerPath()
{
    return QString::fromLocal8Bit(qgetenv("FAULTS_WORKER"));
}

// SHA-256 of a file's bytes, used to tell whether a drill left a file byte for byte as it was. A
// file that cannot be opened gives an empty array, while any readable file, even an empty one,
// gives a 32-byte digest, so the two cases never compare equal.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole open device to its end, so large database files are hashed without
    // loading them into one array.
    hash.addData(&f);
    return hash.result();
}

// Whole contents of a file, or an empty array when it cannot be opened, so a caller cannot tell an
// empty file from a missing one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces a file's contents with exactly the given bytes. QVERIFY and QCOMPARE return only from
// this helper, so a failed open or a short write marks the test as failed but the calling test
// goes on after the call.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Each drill reports its counts as one "FIGURES" line on standard output, flushed at once so the
// line stays in order among QTest's own output even when the run ends soon after.
void figures(const QString& text)
{
    std::printf("FIGURES %s\n", qPrintable(text));
    std::fflush(stdout);
}

/// Starts the worker on the environment's folder; the backup folder is the test's own.
void startWorker(QProcess& process, const QStringList& args, const QString& backupFolder)
{
    // Starts from the whole system environment so FAULTS_WORKER and FAULTS_PAY_UNIT still reach
    // the worker, then adds the backup folder, which the worker passes to
    // DatabaseBackup::setFolder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAULTS_BACKUP_FOLDER"), backupFolder);
    process.setProcessEnvironment(env);
    // Merged channels put the worker's standard error into its standard output, so readAll,
    // canReadLine and waitForReadyRead also see its error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The start is asynchronous: each caller waits for the start, for output or for the end
    // itself.
    process.start(workerPath(), args);
}

// Outcome of one killed worker run. started and ended let the caller fail the trial when the
// process never ran or could not be waited for to its end.
struct KilledRun
{
    bool started = false;
    bool ended = false;
    // For the import mode the first line printed says "imported" and later ones say "stored", so
    // this is true there only when a second round was reported before the kill.
    bool storedBefore = false; ///< the worker had stored something when it was killed
};

/// Runs a worker and kills it (SIGKILL: no handler, no clean-up) at a random moment once it is
/// at work: between and inside its writes.
KilledRun killAtWork(const QStringList& args, const QString& backupFolder)
{
    // Each call starts one fresh worker and kills it once; the caller's loop gives the repetition.
    KilledRun run;
    QProcess worker;
    startWorker(worker, args, backupFolder);
    run.started = worker.waitForStarted();
    QByteArray output;
    // Waiting for the first output puts the kill after start-up, once the worker has finished one
    // piece of work. For add, audit and addnext that is the first stored receipt; for autocopy it
    // is the first copy; for import it is a whole first round. A worker that never writes is
    // waited for until the test's own time limit.
    if (worker.waitForReadyRead(kAsLongAsItTakes))
        output = worker.readAll();
    // A random pause of 0 to 149 ms moves the kill to a different moment in each trial, so over
    // many trials it lands both between writes and inside them.
    QThread::msleep(QRandomGenerator::global()->bounded(150));
    // On Unix QProcess::kill sends SIGKILL, so the worker runs no destructors and closes nothing.
    worker.kill();
    run.ended = worker.waitForFinished(kAsLongAsItTakes);
    // Output read before the pause and after the kill are joined, so a "stored" line written
    // during the pause also counts.
    run.storedBefore = QByteArray(output + worker.readAll()).contains("stored");
    return run;
}

struct Damage
{
    // A header with no detail rows at all counts here through its line count of 0, even though its
    // sum is null and the total comparison gives no answer.
    int partial = 0;    ///< headers without their three lines, lines without header, totals off
    int duplicates = 0; ///< numbers stored twice, letter case ignored
    int receipts = 0;
};

// Three counting queries over the environment's database. None of them clears or changes data, so
// repeated calls in a loop see everything stored so far.
Damage inspect(const TestEnvironment& env)
{
    Damage d;
    d.receipts = env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain")).toInt();
    // The count of three comes from the worker's storeReceipt, which writes three lines per
    // receipt. A header whose line count differs from three or whose TotalMoney is more than 0.001
    // away from the sum of its SubTotal values counts once. Detail rows whose ReceiptNO matches no
    // header are added on top.
    d.partial =
        env.scalar(QStringLiteral(
                       "select count(*) from tb_ReceiptMain m where "
                       " (select count(*) from tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) <> 3"
                       " or abs(m.TotalMoney - (select sum(SubTotal) from tb_ReceiptDetail d "
                       "   where d.ReceiptNO = m.ReceiptNO)) > 0.001"))
            .toInt() +
        env.scalar(QStringLiteral("select count(*) from tb_ReceiptDetail d where not exists "
                                  " (select 1 from tb_ReceiptMain m where m.ReceiptNO = d.ReceiptNO)"))
            .toInt();
    // Numbers are grouped by lower case and each group with more than one row adds 1: "A1" and
    // "a1" make one duplicate, and three rows of one number still add only 1.
    d.duplicates =
        env.scalar(QStringLiteral("select count(*) from (select lower(ReceiptNO) from tb_ReceiptMain "
                                  " group by lower(ReceiptNO) having count(*) > 1) as twice"))
            .toInt();
    return d;
}

/// The shared running number: how many receipt numbers are missing between the lowest and the
/// highest stored one, and whether the next number follows the highest.
struct Numbering
{
    // Sum of the missing numbers between neighbours in sorted order.
    int gaps = 0;
    // Whether tb_ReceiptNumbering's next number is exactly one above the highest stored number.
    bool nextFollows = false;
};

// Reads the receipt numbers as integers through Database::connection(), which suits the purely
// numeric running numbers of the server kind; toLongLong turns any other text into 0.
Numbering inspectNumbering(const TestEnvironment& env)
{
    Numbering n;
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("select ReceiptNO from tb_ReceiptMain"));
    QList<qint64> numbers;
    while (q.next())
        numbers.append(q.value(0).toLongLong());
    std::sort(numbers.begin(), numbers.end());
    // Sorted numbers 5, 6 and 9 give 0 + 2 = 2 gaps. A number stored twice gives a difference of
    // -1, which std::max turns into 0 rather than letting it cancel a gap.
    for (int i = 1; i < numbers.size(); ++i)
        n.gaps += int(std::max<qint64>(0, numbers.at(i) - numbers.at(i - 1) - 1));
    // The next number to issue is kept in the single row of tb_ReceiptNumbering with ID 1.
    const qint64 next =
        env.scalar(QStringLiteral("select ReceiptNOBeginNum from tb_ReceiptNumbering where ID = 1"))
            .toLongLong();
    // With no receipts the counter must still stand at 1; otherwise it must be exactly one above
    // the highest stored number, for example 43 after a highest of 42.
    n.nextFollows = numbers.isEmpty() ? next == 1 : next == numbers.constLast() + 1;
    return n;
}

/// Sends one line to the open workstation and waits for its answer: every line it writes up to
/// the one that says "stored" or "failed".
QString ask(QProcess& workstation, const QByteArray& command)
{
    // The newline is needed because the worker reads whole lines with std::getline and acts only
    // on a line that is exactly "add".
    workstation.write(command + '\n');
    QString answer;
    for (;;) {
        // Returns what has been gathered so far once no more output can arrive, for example when
        // the worker has ended; since the wait has no timeout, this happens only on the process's
        // end or an error.
        if (!workstation.canReadLine() && !workstation.waitForReadyRead(kAsLongAsItTakes))
            return answer;
        // Data can arrive without a whole line yet, so the loop waits again rather than reading
        // half a line.
        if (!workstation.canReadLine())
            continue;
        // MESSAGE lines that PrintedDialogs writes during the add come before the final line and
        // are joined to it with " | ", so a notice told during an add is part of that add's
        // answer.
        const QString line = QString::fromUtf8(workstation.readLine()).trimmed();
        answer += (answer.isEmpty() ? QString() : QStringLiteral(" | ")) + line;
        // Only the worker's final word on the add ends the answer; the "stored" or "failed" line
        // is its last.
        if (line.startsWith(QLatin1String("stored")) || line.startsWith(QLatin1String("failed")))
            return answer;
    }
}

/// Receipts of a database copy without their three lines, lines without their receipt, or totals
/// that do not add up; -1 when the copy cannot be read.
int partialReceiptsIn(const QString& copy)
{
    // Stays -1 when the copy cannot be opened or the query fails, which callers count as a broken
    // copy.
    int partial = -1;
    {
        // A connection of its own named "drill-copy" reads the copy without touching the program's
        // default connection. The handles live in an inner block because
        // QSqlDatabase::removeDatabase must run after every QSqlDatabase and QSqlQuery on that
        // connection is gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drill-copy"));
        db.setDatabaseName(copy);
        QSqlQuery q(db);
        // One query adds up the same two counts as inspect: headers without exactly three lines or
        // with a total off by more than 0.001, plus lines without their header.
        if (db.open() &&
            q.exec(QStringLiteral(
                "select (select count(*) from tb_ReceiptMain m where "
                " (select count(*) from tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) <> 3"
                " or abs(m.TotalMoney - (select sum(SubTotal) from tb_ReceiptDetail d "
                "   where d.ReceiptNO = m.ReceiptNO)) > 0.001) + "
                "(select count(*) from tb_ReceiptDetail d where not exists "
                " (select 1 from tb_ReceiptMain m where m.ReceiptNO = d.ReceiptNO))")) &&
            q.next())
            partial = q.value(0).toInt();
        // Ending the query and closing the database before the block ends lets the copy's file be
        // released before the connection is removed.
        q.finish();
        db.close();
    }
    // Runs after the block has destroyed db and q, so Qt finds no handle still using the
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("drill-copy"));
    return partial;
}

/// Fills the database with `count` receipts of three lines each, so a copy takes a while.
void fillReceipts(const TestEnvironment& env, int count)
{
    // With their folded keys, as the program stores them: nothing is left for an upgrade to write.
    env.exec(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptNOKey, TotalMoney, Remark) "
                            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                            "select 'F' || i, 'f' || i, 6, hex(randomblob(300)) from n")
                 .arg(count));
    // Each filled header has a TotalMoney of 6 and 600 hex characters of random Remark; three
    // detail rows of 2 each match that total, so inspect and partialReceiptsIn count none of the
    // filled receipts as partial. The like 'F%' keeps other receipts out of the cross join with
    // the three-row list.
    env.exec(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, SubTotal) "
                            "select m.ReceiptNO, 2 from tb_ReceiptMain m, (select 1 union all select 2 "
                            "union all select 3) where m.ReceiptNO like 'F%'"));
}

/// Overwrites pages first..last (1-based) of a database file with random bytes.
void damagePages(const QString& path, int first, int last)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The first 100 bytes are the SQLite file header; this function overwrites no byte of it
    // unless first is 1.
    const QByteArray header = f.read(100);
    // The page size is the big-endian 16-bit value at header offsets 16 and 17; bytes 0x10 and
    // 0x00 give 4096.
    const int pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    // The file must reach the end of page last: damaging pages 4 to 9 needs at least nine pages.
    QVERIFY(f.size() >= qint64(last) * pageSize);
    // One block of noise covers the whole range; pages 4 to 9 at 4096 bytes each make 6 × 4096 =
    // 24576 bytes.
    QByteArray noise(pageSize * (last - first + 1), '\0');
    for (char& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    // Page n starts at (n - 1) × pageSize, so page 4 starts at byte 3 × 4096 = 12288.
    QVERIFY(f.seek(qint64(first - 1) * pageSize));
    QCOMPARE(f.write(noise), noise.size());
}

} // namespace

// m_backups is the run's default backup folder. Tests that point DatabaseBackup at a folder of
// their own set it back to m_backups afterwards, so later tests do not write backups into a folder
// that has already been deleted.
class TestFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_backups;

private Q_SLOTS:
    void initTestCase()
    {
        // Without the helper program no drill can run, so the whole test stops here with the
        // reason.
        QVERIFY2(QFile::exists(workerPath()), "FAULTS_WORKER names the drill's helper program");
        // This process's own backups and any it triggers go to the temporary folder, which is
        // removed with the test object.
        DatabaseBackup::setFolder(m_backups.path());
    }

    // One environment serves all 50 trials, so receipts pile up over the trials and each
    // inspection covers everything stored so far, including what earlier kills left behind.
    void killDuringAddAndEdit()
    {
        TestEnvironment env;
        const int trials = 50;
        int failures = 0;
        int interruptedWhileWorking = 0;
        Damage last;
        for (int trial = 0; trial < trials; ++trial) {
            // Closes this process's own connections before each worker run, so the worker writes
            // while this process holds none of them open; the inspection afterwards reads what the
            // killed run left on disk.
            Database::closeAll();
            // Killed between and inside adds and changes.
            const KilledRun run = killAtWork(
                {QStringLiteral("add"), env.programFolder(), QStringLiteral("100000")}, m_backups.path());
            // A worker that never started or never ended would leave nothing worth inspecting, so
            // such a trial stops the test.
            QVERIFY(run.started);
            QVERIFY(run.ended);
            if (run.storedBefore)
                ++interruptedWhileWorking;
            // last is overwritten in every trial and the figures show the final trial's counts,
            // while failures counts bad trials over the whole run.
            last = inspect(env);
            // The running number in Config.ini is read back after every kill: a kill during a
            // settings write must not leave it empty or cut short to something that is not an
            // integer.
            const QString beginNum =
                ReadIniString(QStringLiteral("Main"), QStringLiteral("ReceiptNOBeginNum"), QString());
            bool numeric = false;
            beginNum.toInt(&numeric);
            if (last.partial != 0 || last.duplicates != 0 || !numeric)
                ++failures;
        }
        figures(QStringLiteral(
                    "kill -9 during add/edit: %1 trials (%2 killed after storing), %3 receipts stored, "
                    "%4 partial receipts, %5 duplicate numbers, %6 failed trials")
                    .arg(trials)
                    .arg(interruptedWhileWorking)
                    .arg(last.receipts)
                    .arg(last.partial)
                    .arg(last.duplicates)
                    .arg(failures));
        // Any trial with partial receipts, duplicate numbers or a broken running number fails the
        // drill.
        QCOMPARE(failures, 0);
        // At least one receipt must be stored by the end, which shows the kills did not all come
        // before the first add.
        QVERIFY(last.receipts > 0);
    }

    /// An import is one transaction: killed at any moment, the catalogue holds whole rounds only.
    void killDuringImport()
    {
        // The catalogue carries over from trial to trial. Each new worker reads the highest 基础
        // price and starts at the round after it, so the round numbers grow across the trials.
        TestEnvironment env;
        const int trials = 30;
        int failures = 0;
        int interruptedWhileWorking = 0;
        int rounds = 0;
        for (int trial = 0; trial < trials; ++trial) {
            Database::closeAll();
            // With 100000 rounds the worker is still importing when it is killed.
            const KilledRun run = killAtWork(
                {QStringLiteral("import"), env.programFolder(), QStringLiteral("100000")}, m_backups.path());
            QVERIFY(run.started);
            QVERIFY(run.ended);
            if (run.storedBefore)
                ++interruptedWhileWorking;
            // When every 基础 product has one price, that price is the last whole round. For
            // example, price 3 everywhere gives rounds 3. Two different prices give rounds 0,
            // which the check below turns into a failure as soon as any 基础 product exists.
            rounds =
                env.scalar(
                       QStringLiteral("select count(distinct Price) from tb_Product where Name like '基础%'"))
                            .toInt() == 1
                    ? env.scalar(QStringLiteral("select max(Price) from tb_Product where Name like '基础%'"))
                          .toInt()
                    : 0;
            const int base =
                env.scalar(QStringLiteral("select count(*) from tb_Product where Name like '基础%'")).toInt();
            // Every whole round adds 300 batch products, so three whole rounds must leave 900.
            const int batches =
                env.scalar(QStringLiteral("select count(*) from tb_Product where Name like '批%'")).toInt();
            // substr from the second character to just before the hyphen takes the round out of a
            // batch name: 批4-17 has its hyphen at position 3, so one character is taken, "4". A
            // batch of a round above the stored price means new products were stored without their
            // round's price change.
            const int beyond =
                env.scalar(QStringLiteral("select count(*) from tb_Product where Name like '批%' and "
                                          "cast(substr(Name, 2, instr(Name, '-') - 2) as integer) > %1")
                               .arg(rounds))
                    .toInt();
            // A clean catalogue holds 50 基础 products and 300 × rounds batch products, or nothing
            // at all when no round is whole yet.
            if (base != (rounds > 0 ? 50 : 0) || batches != 300 * rounds || beyond != 0)
                ++failures;
        }
        figures(QStringLiteral(
                    "kill -9 during product import: %1 trials (each after one whole import, %2 after a "
                    "second), %3 imports stored whole, %4 failed trials (part of an import stored)")
                    .arg(trials)
                    .arg(interruptedWhileWorking)
                    .arg(rounds)
                    .arg(failures));
        QCOMPARE(failures, 0);
        // At least one whole round must survive, which the worker's first answer before the kill
        // makes possible.
        QVERIFY(rounds > 0);
    }

    /// Killed between and inside adds, voids and deletes: every change keeps its log row and
    /// no log row stands without its change, and the chain stays whole.
    void killDuringLoggedChanges()
    {
        // The log and its chain build up over all 50 trials in one database, so a break in any
        // trial stays visible in the later ones.
        TestEnvironment env;
        const int trials = 50;
        int failures = 0;
        int interruptedWhileWorking = 0;
        int mismatched = 0;
        int unlogged = 0;
        bool chainIntact = true;
        for (int trial = 0; trial < trials; ++trial) {
            Database::closeAll();
            const KilledRun run = killAtWork(
                {QStringLiteral("audit"), env.programFolder(), QStringLiteral("100000")}, m_backups.path());
            QVERIFY(run.started);
            QVERIFY(run.ended);
            if (run.storedBefore)
                ++interruptedWhileWorking;
            // A receipt whose state differs from its last logged content is a change without its
            // row or a row without its change; a receipt with no row at all, an unlogged add.
            const ReceiptAudit::Findings findings = ReceiptAudit::check();
            // A surviving header with no tb_ChangeLog row under its number is an add stored
            // without its log row. The worker deletes every third receipt, so only receipts still
            // present are looked at here.
            const int unloggedNow =
                env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain m where not exists (select 1 "
                                          "from tb_ChangeLog l where l.ReceiptNO = m.ReceiptNO)"))
                    .toInt();
            // mismatched and unlogged keep the last trial's counts for the figures; failures
            // gathers the trials that failed.
            mismatched = int(findings.changedReceipts.size());
            unlogged = unloggedNow;
            // Once any trial finds the chain broken, chainIntact stays false for the rest of the
            // run.
            chainIntact = chainIntact && findings.chain.intact();
            // A trial fails when the audit finds anything, when a receipt has no log row at all,
            // or when a receipt is partial.
            if (!findings.clean() || unloggedNow != 0 || inspect(env).partial != 0)
                ++failures;
        }
        // The log must have grown, which shows the worker logged changes before being killed.
        const int rows = env.scalar(QStringLiteral("select count(*) from tb_ChangeLog")).toInt();
        figures(QStringLiteral("kill -9 during add/void/delete: %1 trials (%2 killed after a change), %3 log "
                               "rows, %4 changes without their log row, %5 receipts out of step with the "
                               "log, chain %6, %7 failed trials")
                    .arg(trials)
                    .arg(interruptedWhileWorking)
                    .arg(rows)
                    .arg(unlogged)
                    .arg(mismatched)
                    .arg(chainIntact ? QStringLiteral("intact") : QStringLiteral("broken"))
                    .arg(failures));
        QCOMPARE(failures, 0);
        QVERIFY(rows > 0);
    }

    void twoCopiesAtOnce()
    {
        TestEnvironment env;
        const int perCopy = 60;
        // The running number before the two copies start; the number of advances is taken as the
        // difference from it afterwards.
        const int startNumber = ReadIniString("Main", "ReceiptNOBeginNum", QString()).toInt();
        QProcess a;
        QProcess b;
        // Both workers are started without waiting between them, so their settings writes and
        // receipt adds overlap; the tags A and B keep their keys apart.
        startWorker(
            a,
            {QStringLiteral("settings"), env.programFolder(), QStringLiteral("A"), QString::number(perCopy)},
            m_backups.path());
        startWorker(
            b,
            {QStringLiteral("settings"), env.programFolder(), QStringLiteral("B"), QString::number(perCopy)},
            m_backups.path());
        // Both must end normally with 0, meaning every one of their 60 settings writes and 60 adds
        // returned success.
        QVERIFY(a.waitForFinished(kAsLongAsItTakes));
        QVERIFY(b.waitForFinished(kAsLongAsItTakes));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        int lostKeys = 0;
        // Each copy wrote keys A_0 to A_59 or B_0 to B_59 in section Drill, each with its own
        // index as its value; any key now missing or holding another value counts as lost.
        for (const QString& tag : {QStringLiteral("A"), QStringLiteral("B")}) {
            for (int i = 0; i < perCopy; ++i) {
                if (ReadIniString("Drill", QStringLiteral("%1_%2").arg(tag).arg(i), QString()) !=
                    QString::number(i))
                    ++lostKeys;
            }
        }
        const Damage d = inspect(env);
        // Every add in the worker is followed by AdvanceAfterAddedReceipt, so 120 adds must move
        // the number at least 120 times.
        const int advanced = ReadIniString("Main", "ReceiptNOBeginNum", QString()).toInt() - startNumber;
        figures(QStringLiteral(
                    "two copies adding and writing settings: %1 keys written, %2 lost keys, %3 receipts "
                    "stored, %4 duplicate numbers, running number advanced %5 times")
                    .arg(2 * perCopy)
                    .arg(lostKeys)
                    .arg(d.receipts)
                    .arg(d.duplicates)
                    .arg(advanced));
        QCOMPARE(lostKeys, 0);
        // Every add of both copies must be a separate receipt in the database: 2 × 60 = 120.
        QCOMPARE(d.receipts, 2 * perCopy);
        QCOMPARE(d.duplicates, 0);
        QCOMPARE(d.partial, 0);
        // More than 120 advances is accepted; fewer would mean one copy's advance overwrote the
        // other's.
        QVERIFY(advanced >= 2 * perCopy); // no advance lost
    }

    void fullDisk()
    {
        TestEnvironment env;
        // Closing first lets the database file be hashed as it stands, with no connection of this
        // process left to write to it during the drill.
        Database::closeAll();
        const QString config = AppPaths::configPath();
        const QString database = AppPaths::databasePath();
        // Both files are hashed before the worker runs; the drill requires that failed writes
        // change not a single byte of them.
        const QByteArray configBefore = hashOf(config);
        const QByteArray databaseBefore = hashOf(database);
        QProcess worker;
        // Every file write past byte 64 fails, as on a disk with no free bytes.
        startWorker(worker, {QStringLiteral("fsize"), env.programFolder(), QStringLiteral("64")},
                    m_backups.path());
        // The worker sets the limit on itself before writing and exits 0 whatever happened,
        // printing what it saw.
        QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
        const QString output = QString::fromUtf8(worker.readAll());
        // Exit code 4 is the worker's answer when setrlimit is refused, so the drill is skipped
        // rather than failed.
        if (worker.exitCode() == 4)
            QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
        QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(worker.exitCode(), 0);
        const bool configKept = hashOf(config) == configBefore;
        const bool databaseKept = hashOf(database) == databaseBefore;
        // Config.ini.* also matches hidden and temporary files beside the settings file; none may
        // remain after the failed writes.
        const QStringList leftovers =
            QDir(env.dataFolder()).entryList({QStringLiteral("Config.ini.*")}, QDir::Files | QDir::Hidden);
        figures(
            QStringLiteral("full disk (file-size limit of 64 bytes via setrlimit; a tiny tmpfs needs root): "
                           "Config.ini unchanged %1, Data.mdb unchanged %2, temporary files left %3")
                .arg(configKept ? u"yes" : u"NO", databaseKept ? u"yes" : u"NO")
                .arg(leftovers.size()));
        // The worker's summary line must say that both the setting and the receipt were refused.
        QVERIFY2(output.contains(QStringLiteral("setting written: 0, receipt stored: 0")),
                 qPrintable(output));
        // The settings failure, printed from LastIniWriteError, must contain the expected text and
        // the settings file's full path.
        QVERIFY2(output.contains(QStringLiteral("设置文件")) && output.contains(config), qPrintable(output));
        // The receipt failure, shown through PrintedDialogs, must contain the expected text and
        // the database's full path.
        QVERIFY2(output.contains(QStringLiteral("数据未保存")) && output.contains(database),
                 qPrintable(output));
        QVERIFY(configKept);
        QVERIFY(databaseKept);
        QVERIFY(leftovers.isEmpty());
    }

    /// Copies taken while another process keeps adding receipts (and changing every third):
    /// each opens, passes its check with the count of its moment and holds whole receipts only.
    void automaticCopyWhileAnotherProcessAdds()
    {
        // The adder and the copies share this environment's database; the copies are taken by this
        // process while the adder writes.
        TestEnvironment env;
        Database::closeAll();
        QProcess adder;
        // With 100000 adds the worker is still adding when it is killed at the end of the drill.
        startWorker(adder, {QStringLiteral("add"), env.programFolder(), QStringLiteral("100000")},
                    m_backups.path());
        QVERIFY(adder.waitForStarted());
        // Copies begin only after the first stored receipt, so receipts are going in during all 40
        // copies.
        QVERIFY(adder.waitForReadyRead(kAsLongAsItTakes));
        QTemporaryDir dir;
        const int trials = 40;
        int failures = 0;
        int partial = 0;
        qint64 first = -1;
        qint64 last = -1;
        QString firstProblem;
        for (int trial = 0; trial < trials; ++trial) {
            const QString copy = dir.filePath(QStringLiteral("copy-%1.bak").arg(trial));
            qint64 receipts = -1;
            QString why;
            // LocalSnapshot::write gives back the number of receipts the copy holds and, on
            // failure, why it failed.
            const bool written = LocalSnapshot::write(copy, &receipts, &why);
            // A written copy is checked against the count it reported; for a copy that failed, its
            // reason is the problem.
            const QString problem = written ? BackupCopyCheck::checkLocal(copy, receipts) : why;
            // partialReceiptsIn opens the copy itself. A copy it cannot read gives -1, which is
            // not 0 and so also counts as a failure.
            const int broken = written ? partialReceiptsIn(copy) : -1;
            if (!problem.isEmpty() || broken != 0) {
                ++failures;
                if (firstProblem.isEmpty())
                    firstProblem =
                        problem.isEmpty() ? QStringLiteral("partial receipts in the copy") : problem;
            }
            // qMax keeps the -1 of an unreadable copy out of the total of partial receipts.
            partial += qMax(0, broken);
            // first keeps the count of the first copy taken and last that of the latest one.
            first = first < 0 ? receipts : first;
            last = receipts;
            // A random pause of 0 to 29 ms between copies varies where each copy falls among the
            // adder's writes.
            QThread::msleep(QRandomGenerator::global()->bounded(30));
        }
        adder.kill();
        adder.waitForFinished(kAsLongAsItTakes);
        figures(QStringLiteral("automatic copy while another process adds receipts: %1 copies (receipts %2 "
                               "to %3), %4 partial receipts in the copies, %5 failed copies")
                    .arg(trials)
                    .arg(first)
                    .arg(last)
                    .arg(partial)
                    .arg(failures));
        QVERIFY2(failures == 0, qPrintable(firstProblem));
        // A higher count in the last copy than in the first shows receipts went in between them,
        // so the copies overlapped the adds.
        QVERIFY(last > first); // the copies were taken while receipts went in
    }

    /// kill -9 at a random moment of a run of automatic backups: the live database stays as it
    /// was and whole, every file under a backup name passes its check, and what the killed copy
    /// left under its passing name goes at the next clean-up.
    void killDuringAutomaticBackup()
    {
        TestEnvironment env;
        // 3000 receipts make the file large enough that a copy takes long enough for a kill to
        // land inside it.
        fillReceipts(env, 3000);
        // Five kept copies means the worker's run of copies also passes through the removal of
        // older ones.
        QVERIFY(BackupSettings::setCopiesKept(5));
        Database::closeAll();
        QTemporaryDir backups;
        const QString database = AppPaths::databasePath();
        // The worker only reads the live database, so any change to its hash counts as harm, as
        // does any page problem reported.
        const QByteArray before = hashOf(database);

        const int trials = 30;
        int failures = 0;
        int badCopies = 0;
        int leftBehind = 0;
        int copies = 0;
        int liveHarmed = 0;
        int killedInCopy = 0;
        for (int trial = 0; trial < trials; ++trial) {
            // The backup folder is emptied and made again for every trial, so its files and counts
            // belong to that trial alone.
            QDir(backups.path()).removeRecursively();
            QVERIFY(QDir().mkpath(backups.path()));
            const KilledRun run = killAtWork(
                {QStringLiteral("autocopy"), env.programFolder(), QStringLiteral("1000")}, backups.path());
            QVERIFY(run.started);
            QVERIFY(run.ended);
            // pageProblem gives an empty text when it finds nothing wrong with the database's
            // pages.
            const bool harmed = hashOf(database) != before || !Database::pageProblem(database).isEmpty();
            liveHarmed += harmed ? 1 : 0;

            bool bad = harmed;
            // Only files under an automatic backup name are checked, and each one must hold all
            // 3000 receipts.
            const QStringList named = BackupCatalog::automaticNames(backups.path());
            copies += int(named.size());
            for (const QString& name : named) {
                if (!BackupCopyCheck::checkLocal(QDir(backups.path()).filePath(name), 3000).isEmpty()) {
                    ++badCopies;
                    bad = true;
                }
            }
            // A *.bak.part file means the kill came while a copy was being written.
            if (!QDir(backups.path()).entryList({QStringLiteral("*.bak.part")}, QDir::Files).isEmpty())
                ++killedInCopy;
            // cleanLeftovers works on the configured folder, so the folder is pointed at this
            // trial's directory for the call and set back to m_backups right after.
            DatabaseBackup::setFolder(backups.path());
            DatabaseBackup::cleanLeftovers();
            DatabaseBackup::setFolder(m_backups.path());
            // After the clean-up nothing matching *.part*, hidden files included, may remain in
            // the folder.
            const QStringList rest =
                QDir(backups.path()).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
            leftBehind += int(rest.size());
            // A trial fails on a harmed live database, a copy under a backup name failing its
            // check, or anything left behind after the clean-up.
            if (bad || !rest.isEmpty())
                ++failures;
        }
        figures(QStringLiteral(
                    "kill -9 during automatic backups of a 3000-receipt file: %1 trials (%7 killed in the "
                    "middle of a copy), %2 copies "
                    "under a backup name, %3 of them failing the check, live database changed or "
                    "damaged in %4 trials, %5 passing files left after the clean-up, %6 failed "
                    "trials")
                    .arg(trials)
                    .arg(copies)
                    .arg(badCopies)
                    .arg(liveHarmed)
                    .arg(leftBehind)
                    .arg(failures)
                    .arg(killedInCopy));
        QCOMPARE(failures, 0);
    }

    /// The disk fills up part way through an automatic copy: the copy is told as failed with the
    /// folder, the older copies stay as they were and nothing is left under a backup name.
    void automaticBackupOnFullDisk()
    {
        TestEnvironment env;
        // 2000 receipts give the file enough size for the limits below to fall at different points
        // of a copy.
        fillReceipts(env, 2000);
        QTemporaryDir backups;
        // Copies taken in this process go to the drill's own folder until it is set back below.
        DatabaseBackup::setFolder(backups.path());
        // Two older copies are written at 08:00 on 1 and 2 April 2026; the fixed clock gives each
        // its own name.
        for (int day = 1; day <= 2; ++day) {
            Clock::setFixed(QDateTime(QDate(2026, 4, day), QTime(8, 0)));
            QCOMPARE(AutoBackup::writeCopy().result, AutoBackup::Outcome::Result::Written);
        }
        // Going back to the real clock keeps later steps in this process off the fixed moment.
        Clock::reset();
        DatabaseBackup::setFolder(m_backups.path());
        // Names and hashes of the older copies; every limited run must leave both exactly as they
        // are.
        const QStringList older = BackupCatalog::automaticNames(backups.path());
        QList<QByteArray> olderHashes;
        for (const QString& name : older)
            olderHashes.append(hashOf(QDir(backups.path()).filePath(name)));
        Database::closeAll();
        // The limits are percentages of the database file's size: with a file of 4 000 000 bytes,
        // 25 percent gives a limit of 1 000 000 bytes.
        const qint64 whole = QFileInfo(AppPaths::databasePath()).size();
        const QList<int> percents{1, 25, 50, 75, 99};
        int falseSuccesses = 0;
        int untold = 0;
        int olderChanged = 0;
        int leftovers = 0;
        for (const int percent : percents) {
            QProcess worker;
            // The worker sets the byte limit on itself, fixes its clock at 08:00 on 2 May 2026 and
            // takes one automatic copy into the drill's folder.
            startWorker(
                worker,
                {QStringLiteral("autofsize"), env.programFolder(), QString::number(whole * percent / 100)},
                backups.path());
            QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
            if (worker.exitCode() == 4)
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
            const QString output = QString::fromUtf8(worker.readAll());
            // The output must start with "result" and the integer value of Result::Failed; any
            // other start counts as a copy reported as written.
            if (!output.startsWith(QStringLiteral("result %1").arg(int(AutoBackup::Outcome::Result::Failed))))
                ++falseSuccesses;
            // The failure text must name the backup folder in native separators, right after the
            // expected message text.
            if (!output.contains(QStringLiteral("自动备份失败，备份目录：") +
                                 QDir::toNativeSeparators(backups.path())))
                ++untold;
            // The list of automatic names must equal the two older names exactly, so a new file
            // left under a backup name also counts as a change.
            if (BackupCatalog::automaticNames(backups.path()) != older)
                ++olderChanged;
            // Each older copy's bytes are compared to its hash from before the runs.
            for (qsizetype i = 0; i < older.size(); ++i)
                olderChanged +=
                    hashOf(QDir(backups.path()).filePath(older.at(i))) != olderHashes.at(i) ? 1 : 0;
            // Both *.part and *.part-* files count as half copies left behind.
            leftovers +=
                int(QDir(backups.path())
                        .entryList({QStringLiteral("*.part"), QStringLiteral("*.part-*")}, QDir::Files)
                        .size());
        }
        figures(QStringLiteral("full disk during an automatic copy (file-size limit at 1, 25, 50, 75 and 99 "
                               "percent of the file): %1 trials, %2 copies reported as written, %3 failures "
                               "not told with the folder, older copies changed %4, half copies left %5")
                    .arg(percents.size())
                    .arg(falseSuccesses)
                    .arg(untold)
                    .arg(olderChanged)
                    .arg(leftovers));
        QCOMPARE(falseSuccesses, 0);
        QCOMPARE(untold, 0);
        QCOMPARE(olderChanged, 0);
        QCOMPARE(leftovers, 0);
    }

    /// A PDF written over a good one on a disk that fills up part way: never reported as written,
    /// the reason told, the good file unchanged and nothing temporary left beside it.
    void pdfOnFullDisk()
    {
        const QList<int> percents{5, 25, 50, 75, 95, 99};
        int falseSuccesses = 0;
        int oldFileChanged = 0;
        int leftovers = 0;
        int told = 0;
        for (const int percent : percents) {
            // A fresh environment for each percentage starts every run with new receipts and a new
            // good PDF.
            TestEnvironment env;
            Database::closeAll();
            QProcess worker;
            startWorker(worker, {QStringLiteral("pdf"), env.programFolder(), QString::number(percent)},
                        m_backups.path());
            QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
            const QString output = QString::fromUtf8(worker.readAll());
            if (worker.exitCode() == 4)
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
            // With the limit applied, the worker must still end with 0 after printing its outcome;
            // its output is shown when it does not.
            QVERIFY2(worker.exitCode() == 0, qPrintable(output));
            const QString pdf = env.dataFolder() + QStringLiteral("/月底.pdf");
            // "written: 0" comes from the worker's summary line, so any other outcome counts as a
            // PDF reported as written.
            if (!output.contains(QStringLiteral("written: 0")))
                ++falseSuccesses;
            // A run counts as told why when its output carries the expected failure text together
            // with the PDF's full path.
            if (output.contains(QStringLiteral("无法写入文件")) && output.contains(pdf))
                ++told;
            QProcess info;
            // pdfinfo reads the file left at the path. A nonzero exit means it is not a readable
            // PDF, and its page count shows whether it is still the one-receipt file.
            info.start(QStringLiteral("pdfinfo"), {pdf});
            info.waitForFinished(kAsLongAsItTakes);
            // The good file of one receipt on one page is still there, whole.
            static const QRegularExpression onePage(QStringLiteral("Pages:\\s+1\\n"));
            if (info.exitCode() != 0 ||
                !onePage.match(QString::fromUtf8(info.readAllStandardOutput())).hasMatch())
                ++oldFileChanged;
            // Any 月底.pdf.* file beside the good one, hidden files included, counts as a temporary
            // file left behind.
            leftovers += int(QDir(env.dataFolder())
                                 .entryList({QStringLiteral("月底.pdf.*")}, QDir::Files | QDir::Hidden)
                                 .size());
        }
        figures(QStringLiteral(
                    "PDF written on a disk that fills up (file-size limit at 5, 25, 50, 75, 95 and 99 "
                    "per cent of the file): %1 trials, %2 reported as written, %3 told why, %4 good files "
                    "changed, %5 temporary files left")
                    .arg(percents.size())
                    .arg(falseSuccesses)
                    .arg(told)
                    .arg(oldFileChanged)
                    .arg(leftovers));
        QCOMPARE(falseSuccesses, 0);
        // Every one of the six runs must say why it failed.
        QCOMPARE(told, int(percents.size()));
        QCOMPARE(oldFileChanged, 0);
        QCOMPARE(leftovers, 0);
    }

    void damagedDatabaseFiles_data()
    {
        // Each row names a way to damage the database and a piece of text the single start-up
        // message must contain.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty file") << "empty" << QStringLiteral("0 字节");
        QTest::newRow("text file") << "text" << QStringLiteral("已损坏");
        // This row and the next leave a well-formed file whose schema lacks a table or a column,
        // unlike the rows that spoil the file's bytes.
        QTest::newRow("without tb_User") << "no-user-table" << QStringLiteral("缺少数据表 tb_User");
        QTest::newRow("column missing") << "no-column" << QStringLiteral("缺少字段 Payee");
        QTest::newRow("random bytes over pages 4-9") << "pages" << QStringLiteral("已损坏");
        QTest::newRow("cut in half") << "truncated" << QStringLiteral("已损坏");
    }

    void damagedDatabaseFiles()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        TestEnvironment env;
        const QString path = AppPaths::databasePath();
        // Enough rows for pages 4 to 9 to hold data.
        env.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
                           "insert into tb_Remark(Name) select '备注' || i || hex(randomblob(40)) from n"));
        // The schema is changed through the environment's own connection, while the file is still
        // open and whole.
        if (damage == QLatin1String("no-user-table"))
            env.exec(QStringLiteral("drop table tb_User"));
        if (damage == QLatin1String("no-column")) {
            // The index on Payee is dropped first because SQLite refuses to drop a column that an
            // index uses.
            env.exec(QStringLiteral("drop index if exists ix_ReceiptMain_SortPayee"));
            env.exec(QStringLiteral("alter table tb_ReceiptMain drop column Payee"));
        }
        // Byte damage is done only after every connection of this process is closed, so none of
        // them writes over it.
        Database::closeAll();
        if (damage == QLatin1String("empty"))
            writeAll(path, QByteArray());
        // 27 bytes of text repeated 200 times give a 5400-byte file that is not a database.
        if (damage == QLatin1String("text"))
            writeAll(path, QByteArray("[Main]\nthis is no database\n").repeated(200));
        // Pages 4 to 9 lie past the file header and hold the rows inserted above.
        if (damage == QLatin1String("pages"))
            damagePages(path, 4, 9);
        // The first half of the file is kept, so the header is whole but later pages are missing.
        if (damage == QLatin1String("truncated"))
            writeAll(path, readAll(path).left(QFile(path).size() / 2));
        // The hash is taken after the damage; the start must leave the damaged file as it is.
        const QByteArray before = hashOf(path);

        // No backup to offer: one message, then the program ends.
        QProcess worker;
        // The answer "no" turns down whatever is asked; with no backup in the folder, only the one
        // message is expected.
        startWorker(worker, {QStringLiteral("start"), env.programFolder(), QStringLiteral("no")},
                    m_backups.path());
        QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
        const QString output = QString::fromUtf8(worker.readAll());
        // Exactly one MESSAGE line, naming the database path and the expected text.
        const bool clearMessage = output.count(QStringLiteral("MESSAGE")) == 1 && output.contains(path) &&
                                  output.contains(expected);
        // Exit code 1 is what the worker returns when StartupCheck::run gives false; a normal exit
        // rules out a crash.
        const bool cleanExit = worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 1;
        const bool untouched = hashOf(path) == before;
        figures(QStringLiteral(
                    "damaged database (%1): clear message %2, exit without abort %3, nothing overwritten %4")
                    .arg(damage, clearMessage ? u"yes" : u"NO", cleanExit ? u"yes" : u"NO",
                         untouched ? u"yes" : u"NO"));
        QVERIFY2(clearMessage, qPrintable(output));
        QVERIFY2(cleanExit, qPrintable(output));
        QVERIFY(untouched);
    }

    void damagedDatabaseRestoredFromNewestBackup()
    {
        TestEnvironment env;
        QTemporaryDir backups;
        DatabaseBackup::setFolder(backups.path());
        // This marker row is in the backup only, so finding it later shows the data came back from
        // the backup.
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份里的')"));
        // backup gives the path of the copy written, empty when it failed.
        QVERIFY(!DatabaseBackup::backup().isEmpty());
        DatabaseBackup::setFolder(m_backups.path());
        Database::closeAll();
        // An empty database file is damage the start-up check must detect.
        writeAll(AppPaths::databasePath(), QByteArray());

        QProcess worker;
        // The answer "yes" accepts the offered restore; the worker's backup folder is the one
        // holding the backup made above.
        startWorker(worker, {QStringLiteral("start"), env.programFolder(), QStringLiteral("yes")},
                    backups.path());
        QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
        const QString output = QString::fromUtf8(worker.readAll());
        QVERIFY2(worker.exitCode() == 0, qPrintable(output));
        // The marker must be there exactly once after the restore.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_Remark where Name = '备份里的'")),
                 QStringLiteral("1"));
        // The start must also say where the damaged database was kept before the restore.
        QVERIFY(output.contains(QStringLiteral("原来的数据库已保存为")));
    }

    /// Another program holds Data.mdb at start, in the middle of a write: the start waits and
    /// asks to try again or quit, and a start that answers every question with 是 restores nothing
    /// and deletes no journal; once the other program is done, the start goes on over its data.
    void lockedAtStart()
    {
        TestEnvironment env;
        QTemporaryDir backups;
        DatabaseBackup::setFolder(backups.path());
        QVERIFY(!DatabaseBackup::backup().isEmpty()); // a restore could be offered: it must not be
        DatabaseBackup::setFolder(m_backups.path());
        Database::closeAll();
        QProcess holder;
        // The holder takes the write lock, inserts its remark and keeps its transaction open until
        // it reads a line.
        startWorker(holder, {QStringLiteral("hold"), env.programFolder(), QStringLiteral("-")},
                    backups.path());
        QVERIFY(holder.waitForReadyRead(kAsLongAsItTakes));
        // "holding" is printed only after the exclusive transaction and insert succeed, so the
        // lock is held from here on.
        QVERIFY(holder.readAll().contains("holding"));
        // While a write transaction is open in SQLite's rollback journal mode, a journal file
        // named after the database with "-journal" sits beside it.
        const QString journal = AppPaths::databasePath() + QStringLiteral("-journal");
        QVERIFY(QFile::exists(journal));

        QProcess start;
        // Every question the start asks is answered yes.
        startWorker(start, {QStringLiteral("start"), env.programFolder(), QStringLiteral("yes")},
                    backups.path());
        QString output;
        // Reads the start's output until the retry question shows up or the output ends.
        while (!output.contains(QStringLiteral("选【是】重试")) && start.waitForReadyRead(kAsLongAsItTakes))
            output += QString::fromUtf8(start.readAll());
        const bool asked = output.contains(QStringLiteral("选【是】重试"));
        // The question must name the holding program by its process id.
        const bool namesHolder = output.contains(QString::number(holder.processId()));
        // The journal of the held write must still exist while the start is waiting.
        const bool journalKept = QFile::exists(journal);
        // Any line releases the holder, which then commits and prints "released".
        holder.write("done\n");
        QVERIFY(holder.waitForFinished(kAsLongAsItTakes));
        QVERIFY(start.waitForFinished(kAsLongAsItTakes));
        output += QString::fromUtf8(start.readAll());
        // Even with every answer yes, the restore question must never have appeared.
        const bool offeredRestore = output.contains(QStringLiteral("还原数据库？"));
        // Data.mdb.before-restore-* files would be the safety copies of a restore; there must be
        // none.
        const QStringList safetyCopies =
            QDir(env.dataFolder()).entryList({QStringLiteral("Data.mdb.before-restore-*")}, QDir::Files);
        // The holder's committed remark must be in the database after both programs end.
        const bool otherProgramsDataKept =
            env.scalar(QStringLiteral("select count(*) from tb_Remark where Name = '另一个程序'")) ==
            QStringLiteral("1");
        figures(
            QStringLiteral("locked at start (another program holds the write lock, every question answered "
                           "是): asked to retry %1, holder named %2, restore offered %3, files restored %4, "
                           "journal kept while held %5, other program's write kept %6, start passes after "
                           "its release %7")
                .arg(asked ? u"yes" : u"NO", namesHolder ? u"yes" : u"NO", offeredRestore ? u"YES" : u"no")
                .arg(safetyCopies.size())
                .arg(journalKept ? u"yes" : u"NO", otherProgramsDataKept ? u"yes" : u"NO",
                     start.exitCode() == 0 ? u"yes" : u"NO"));
        QVERIFY2(asked && namesHolder, qPrintable(output));
        QVERIFY2(!offeredRestore, qPrintable(output));
        QVERIFY(safetyCopies.isEmpty());
        QVERIFY(journalKept);
        QVERIFY(otherProgramsDataKept);
        // Once the lock is gone the start must go on and pass.
        QCOMPARE(start.exitCode(), 0);
    }

    /// Config.ini cannot be written (read-only) while receipts are added: the start says so once,
    /// the first add is stored and told at once that the number did not advance, the next adds
    /// are refused naming the settings file (never "已被使用"), and numbering resumes once the file
    /// is writable again, without a number given twice.
    void readOnlySettingsDuringAdds()
    {
        TestEnvironment env;
        Database::closeAll();
        const QString config = AppPaths::configPath();
        // Read permission only, for owner, group and others, so no one can write the settings
        // file.
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
        QProcess start;
        // The start reports the read-only file; "no" turns down any question.
        startWorker(start, {QStringLiteral("start"), env.programFolder(), QStringLiteral("no")},
                    m_backups.path());
        QVERIFY(start.waitForFinished(kAsLongAsItTakes));
        const QString atStart = QString::fromUtf8(start.readAll());
        QProcess adds;
        // Three adds by the editor path, each answer printed as "stored", "failed (reported)" or
        // "told".
        startWorker(adds, {QStringLiteral("told"), env.programFolder(), QStringLiteral("3")},
                    m_backups.path());
        QVERIFY(adds.waitForFinished(kAsLongAsItTakes));
        const QStringList lines = QString::fromUtf8(adds.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Only one receipt may be stored while the settings file cannot be written.
        const int stored = env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain")).toInt();
        // Counts lines that contain "told" and the settings file's native path; the single stored
        // add and the two refused ones must each give one.
        const int toldWithFile =
            int(lines.filter(QStringLiteral("told")).filter(QDir::toNativeSeparators(config)).size());
        // No line may contain this text, which would name a wrong cause.
        const int wrongCause = int(lines.filter(QStringLiteral("已被使用")).size());
        // Write permission for the owner is given back before the final add.
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QProcess after;
        startWorker(after, {QStringLiteral("told"), env.programFolder(), QStringLiteral("1")},
                    m_backups.path());
        QVERIFY(after.waitForFinished(kAsLongAsItTakes));
        // The add after the file is writable again must print "stored 000002" and no told line.
        const QString resumed = QString::fromUtf8(after.readAll()).trimmed();
        const Damage d = inspect(env);
        figures(QStringLiteral(
                    "read-only Config.ini during 3 adds: told at start %1, receipts stored %2, adds told "
                    "naming the settings file %3 of 3, wrong-cause messages %4, duplicate numbers %5, "
                    "after the file is writable again: %6")
                    .arg(atStart.count(QStringLiteral("只读")) == 1 ? u"once" : u"NO")
                    .arg(stored)
                    .arg(toldWithFile)
                    .arg(wrongCause)
                    .arg(d.duplicates)
                    .arg(resumed));
        // The start's output must mention read-only and the settings file's native path.
        QVERIFY2(atStart.contains(QStringLiteral("只读")) &&
                     atStart.contains(QDir::toNativeSeparators(config)),
                 qPrintable(atStart));
        QCOMPARE(stored, 1);
        QCOMPARE(toldWithFile, 3);
        QCOMPARE(wrongCause, 0);
        QCOMPARE(d.duplicates, 0);
        QVERIFY2(resumed.startsWith(QStringLiteral("stored 000002")) &&
                     !resumed.contains(QStringLiteral("told")),
                 qPrintable(resumed));
    }

    /// Texts the local file accepts, up to several thousand characters, are accepted by the server
    /// kind too and sort the same way; a text with a NUL character is refused with a clear
    /// message on both kinds.
    void longTextsOnBothKinds()
    {
        int refusedLong = 0;
        int orderDiffers = 0;
        int unclearNul = 0;
        QStringList orders;
        // The same adds and checks run once on the local kind and once on the server kind, and
        // both sort orders are kept for comparison.
        for (const auto kind : {TestEnvironment::Kind::Local, TestEnvironment::Kind::Server}) {
            TestEnvironment env(kind);
            // Each new environment gets the administrator as its current user before any add.
            SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
            QStringList stored;
            // Three lengths times two fill characters give six receipts per kind, twelve in all.
            for (const int length : {1000, 3000, 20})
                for (const QChar fill : {u'乙', u'甲'}) {
                    // The length is appended as digits, so 20 makes a 22-character text ending in
                    // "20".
                    const QString text = QString(length, fill) + QString::number(length);
                    ReceiptLinesModel grid;
                    grid.setCell(1, ReceiptLinesModel::ProductColumn, text);
                    grid.setCell(1, ReceiptLinesModel::UnitColumn, text);
                    grid.setCell(1, ReceiptLinesModel::QuantityColumn, QStringLiteral("1"));
                    grid.setCell(1, ReceiptLinesModel::PriceColumn, QStringLiteral("1.00"));
                    grid.setCell(1, ReceiptLinesModel::AmountColumn, QStringLiteral("1.00"));
                    ReceiptHeader header;
                    // The number comes from the running number, which AdvanceAfterAddedReceipt
                    // below moves on after each stored add.
                    header.receiptNO = GetNewReceiptNO();
                    header.receiptDate = QStringLiteral("2024-05-01 08:00:00");
                    header.payUnit = text;
                    header.remark = text;
                    header.totalMoney = Decimal::parse(QStringLiteral("1.00"));
                    header.totalMoneyBig = QStringLiteral("壹元整");
                    // A text too long for either kind would make AddReceipt give nothing; each
                    // such refusal is counted.
                    const auto number = ReceiptEditorFlow::AddReceipt(header, grid);
                    if (!number) {
                        ++refusedLong;
                        continue;
                    }
                    AdvanceAfterAddedReceipt();
                }
            ReceiptListModel list;
            list.open(QString(), {});
            // Sorting by remark puts 甲 and 乙 texts of each length in the database kind's own
            // order.
            list.sort(ReceiptListModel::RemarkColumn, Qt::AscendingOrder);
            QStringList order;
            for (int row = 0; row < list.rowCount(); ++row)
                order.append(list.text(row, ReceiptListModel::RemarkColumn).right(6));
            orders.append(order.join(u','));

            ReceiptHeader nul;
            nul.receiptNO = GetNewReceiptNO();
            nul.receiptDate = QStringLiteral("2024-05-01 08:00:00");
            // A NUL character in the middle of the paying unit.
            nul.payUnit = QStringLiteral("单位") + QChar(0) + QStringLiteral("尾");
            nul.totalMoney = Decimal::parse(QStringLiteral("1.00"));
            ReceiptLinesModel oneLine;
            oneLine.setCell(1, ReceiptLinesModel::ProductColumn, QStringLiteral("品"));
            oneLine.setCell(1, ReceiptLinesModel::QuantityColumn, QStringLiteral("1"));
            oneLine.setCell(1, ReceiptLinesModel::PriceColumn, QStringLiteral("1.00"));
            oneLine.setCell(1, ReceiptLinesModel::AmountColumn, QStringLiteral("1.00"));
            // Clearing the dialogs leaves only this add's messages to be checked.
            env.dialogs.clear();
            const bool nulStored = ReceiptEditorFlow::AddReceipt(nul, oneLine).has_value();
            const QString message = env.dialogs.allTexts().join(u' ');
            // The add must be refused and its message must contain the expected text; either
            // failing counts once per kind.
            if (nulStored || !message.contains(QStringLiteral("空字符")))
                ++unclearNul;
        }
        // The two kinds must give the same joined order of tags.
        if (orders.size() == 2 && orders.at(0) != orders.at(1))
            ++orderDiffers;
        figures(QStringLiteral(
                    "long texts (remark, paying unit, product and unit of 20, 1 000 and 3 000 "
                    "characters) on both kinds: refused %1 of 12, sort order differs between kinds %2, "
                    "NUL text not refused clearly %3 of 2")
                    .arg(refusedLong)
                    .arg(orderDiffers)
                    .arg(unclearNul));
        QCOMPARE(refusedLong, 0);
        QCOMPARE(orderDiffers, 0);
        QCOMPARE(unclearNul, 0);
    }

    /// Workstation A adds receipts; B backs up, A adds more, B restores the backup. A is told of
    /// the restore at its next action and its next receipt continues from the highest number
    /// ever issued: no number printed since the backup is issued again.
    void restoreThenAddAcrossTwoWorkstations()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        QTemporaryDir backups;
        DatabaseBackup::setFolder(backups.path());
        Database::closeAll();
        QProcess a;
        // The worker is workstation A; this test process plays B, taking the backup and restoring
        // it.
        startWorker(a, {QStringLiteral("workstation"), env.programFolder(), QStringLiteral("-")},
                    backups.path());
        QVERIFY(a.waitForStarted());
        QStringList issued;
        // Two numbers issued before the backup.
        for (int i = 0; i < 2; ++i)
            issued.append(ask(a, "add"));
        // The backup holds the first two receipts only.
        const QString backup = DatabaseBackup::backup();
        QVERIFY2(!backup.isEmpty(), qPrintable(DatabaseBackup::lastProblem()));
        // Three more numbers issued after the backup, five in all.
        for (int i = 0; i < 3; ++i)
            issued.append(ask(a, "add"));
        // B puts the backup in place of the server database, taking away the last three receipts.
        QVERIFY2(DatabaseBackup::replaceDatabase(backup), qPrintable(DatabaseBackup::lastProblem()));
        // The first add after the restore; its answer includes the MESSAGE lines told during it.
        const QString told = ask(a, "add");
        const QString next = ask(a, "add");
        // Closing A's input ends its getline loop, so the worker leaves and exits.
        a.closeWriteChannel();
        QVERIFY(a.waitForFinished(kAsLongAsItTakes));
        DatabaseBackup::setFolder(m_backups.path());
        QStringList numbers;
        // The number is the last word of each "stored <number>" answer.
        for (const QString& answer : issued)
            numbers.append(answer.section(u' ', -1));
        const QString nextNumber = next.section(u' ', -1);
        const bool toldOfRestore = told.contains(QStringLiteral("已被还原"));
        // The number after the restore must be none of the five issued before it.
        const bool issuedAgain = numbers.contains(nextNumber);
        figures(
            QStringLiteral("restore then add across two workstations (5 numbers issued, restore of a backup "
                           "taken after 2): other workstation told at its next action %1, next number %2 "
                           "after %3, numbers issued again %4")
                .arg(toldOfRestore ? u"yes" : u"NO", nextNumber, numbers.constLast())
                .arg(issuedAgain ? 1 : 0));
        for (const QString& answer : issued)
            QVERIFY2(answer.startsWith(QStringLiteral("stored ")), qPrintable(answer));
        QVERIFY2(toldOfRestore, qPrintable(told));
        QVERIFY2(next.startsWith(QStringLiteral("stored ")), qPrintable(next));
        QVERIFY(!issuedAgain);
        // It must also be numerically above the fifth issued number, not merely different from it.
        QVERIFY(nextNumber.toLongLong() > numbers.constLast().toLongLong());
    }

    void sharedServerThreeWorkstationsAtOnce()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        Database::closeAll();
        const int perWorkstation = 1000;
        // Three workers add 1000 receipts each at the same time, all taking the next running
        // number.
        QProcess workers[3];
        for (QProcess& worker : workers)
            startWorker(worker,
                        {QStringLiteral("addnext"), env.programFolder(), QString::number(perWorkstation)},
                        m_backups.path());
        int failedWorkers = 0;
        for (QProcess& worker : workers) {
            QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
            if (worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0)
                ++failedWorkers;
        }
        const Damage d = inspect(env);
        const Numbering n = inspectNumbering(env);
        // lost is the difference between the 3000 adds and the receipts found.
        const int lost = 3 * perWorkstation - d.receipts;
        figures(
            QStringLiteral("shared server, three workstations adding %1 receipts each at once: %2 receipts "
                           "stored, %3 duplicate numbers, %4 gaps in the running number, %5 lost receipts, "
                           "%6 partial receipts, next number follows the last %7")
                .arg(perWorkstation)
                .arg(d.receipts)
                .arg(d.duplicates)
                .arg(n.gaps)
                .arg(lost)
                .arg(d.partial)
                .arg(n.nextFollows ? u"yes" : u"NO"));
        QCOMPARE(failedWorkers, 0);
        QCOMPARE(d.duplicates, 0);
        // Gaps must be zero and the counter must follow the highest number, so no number was
        // skipped or taken twice under contention.
        QCOMPARE(n.gaps, 0);
        QCOMPARE(lost, 0);
        QCOMPARE(d.partial, 0);
        QVERIFY(n.nextFollows);
    }

    /// Two workstations of one server start on the same morning, day after day: one dump a day.
    void sharedServerOneAutomaticDumpADay()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        Database::closeAll();
        QTemporaryDir backups;
        const int days = 6;
        int wrongDays = 0;
        int dumps = 0;
        int badDumps = 0;
        for (int day = 1; day <= days; ++day) {
            // Two workers per day start the first-start automatic backup at once.
            QProcess workers[2];
            for (int w = 0; w < 2; ++w) {
                // A second apart in their names, so two dumps of one day could not hide in one file.
                const QDateTime moment(QDate(2026, 6, day), QTime(8, 0, w));
                startWorker(workers[w],
                            {QStringLiteral("autoday"), env.programFolder(), moment.toString(Qt::ISODate)},
                            backups.path());
            }
            for (QProcess& worker : workers)
                QVERIFY(worker.waitForFinished(kAsLongAsItTakes));
            // Day 1 gives the prefix "Auto_2026-06-01-" through zero padding to two digits.
            const QString prefix = QStringLiteral("Auto_2026-06-%1-").arg(day, 2, 10, QLatin1Char('0'));
            int today = 0;
            for (const QString& name : BackupCatalog::automaticNames(backups.path())) {
                if (!name.startsWith(prefix))
                    continue;
                ++today;
                // checkServer gives an empty text for a dump that passes its check.
                badDumps +=
                    BackupCopyCheck::checkServer(QDir(backups.path()).filePath(name)).isEmpty() ? 0 : 1;
            }
            dumps += today;
            // A day counts as wrong with no dump as well as with two.
            wrongDays += today == 1 ? 0 : 1;
        }
        figures(QStringLiteral("shared server, two workstations starting at once on %1 days: %2 automatic "
                               "dumps, %3 days without exactly one, %4 dumps failing pg_restore --list")
                    .arg(days)
                    .arg(dumps)
                    .arg(wrongDays)
                    .arg(badDumps));
        QCOMPARE(wrongDays, 0);
        QCOMPARE(badDumps, 0);
    }

    void sharedServerKillDuringAdd()
    {
        // One server database serves all 50 trials; the counts build up over them.
        TestEnvironment env(TestEnvironment::Kind::Server);
        Database::closeAll();
        const int trials = 50;
        int failures = 0;
        int interruptedWhileWorking = 0;
        Damage last;
        Numbering numbering;
        for (int trial = 0; trial < trials; ++trial) {
            // The server is left with a transaction nobody ends.
            const KilledRun run = killAtWork(
                {QStringLiteral("addnext"), env.programFolder(), QStringLiteral("100000")}, m_backups.path());
            QVERIFY(run.started);
            QVERIFY(run.ended);
            if (run.storedBefore)
                ++interruptedWhileWorking;
            // last and numbering keep the final trial's counts for the figures.
            last = inspect(env);
            numbering = inspectNumbering(env);
            // A gap in the running number fails the trial as well as a partial or duplicate
            // receipt.
            if (last.partial != 0 || last.duplicates != 0 || numbering.gaps != 0)
                ++failures;
        }
        figures(QStringLiteral(
                    "shared server, kill -9 during add: %1 trials (%2 killed after storing), %3 receipts "
                    "stored, %4 partial receipts, %5 duplicate numbers, %6 gaps in the running "
                    "number, %7 failed trials")
                    .arg(trials)
                    .arg(interruptedWhileWorking)
                    .arg(last.receipts)
                    .arg(last.partial)
                    .arg(last.duplicates)
                    .arg(numbering.gaps)
                    .arg(failures));
        QCOMPARE(failures, 0);
        QVERIFY(last.receipts > 0);
    }

    void sharedServerStoppedUnderAnOpenWorkstation()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // As a real server commits: the test server's quick settings would let a crash take the
        // last commits with it, which is not what this drill looks at.
        PgTestServer::instance().exec(
            env.serverDatabase(),
            {QStringLiteral("alter database %1 set synchronous_commit = on").arg(env.serverDatabase())});
        // The worker connects to the server only after synchronous commit is on for the database.
        Database::closeAll();
        QProcess workstation;
        startWorker(workstation, {QStringLiteral("workstation"), env.programFolder(), QStringLiteral("-")},
                    m_backups.path());
        QVERIFY(workstation.waitForStarted());
        // The first add, with the server up, must be stored.
        const QString before = ask(workstation, "add");
        QVERIFY2(before.startsWith(QStringLiteral("stored ")), qPrintable(before));

        // The server is stopped while the workstation stays open.
        PgTestServer::instance().stop();
        // The add during the stop must fail with a clear message.
        const QString during = ask(workstation, "add");
        // The server is started again under the same still-running workstation.
        PgTestServer::instance().start();
        // The add after the restart must be stored without starting the worker again.
        const QString after = ask(workstation, "add");
        workstation.closeWriteChannel();
        QVERIFY(workstation.waitForFinished(kAsLongAsItTakes));

        // This process's own connections date from before the stop and are closed before
        // inspecting.
        Database::closeAll();
        const Damage d = inspect(env);
        const Numbering n = inspectNumbering(env);
        // The failed answer must contain "failed" and the two expected texts.
        const bool clearMessage = during.contains(QStringLiteral("failed")) &&
                                  during.contains(QStringLiteral("连接")) &&
                                  during.contains(QStringLiteral("数据未保存"));
        const bool goesOn = after.startsWith(QStringLiteral("stored "));
        figures(QStringLiteral("shared server stopped under an open workstation: clear message %1, receipts "
                               "stored %2 of 2, partial receipts %3, gaps %4, work goes on after the restart "
                               "without restarting the program %5")
                    .arg(clearMessage ? u"yes" : u"NO")
                    .arg(d.receipts)
                    .arg(d.partial)
                    .arg(n.gaps)
                    .arg(goesOn ? u"yes" : u"NO"));
        QVERIFY2(clearMessage, qPrintable(during));
        QVERIFY2(goesOn, qPrintable(after));
        // Only the add before the stop and the add after the restart may be stored: 2 receipts.
        QCOMPARE(d.receipts, 2);
        QCOMPARE(d.partial, 0);
        QCOMPARE(n.gaps, 0);
        QVERIFY(n.nextFollows);
    }

    void settingsRoundTrips()
    {
        // The text has a comment line, a line without an equals sign, a key with spaces round its
        // equals sign, a broken section header with a second ReceiptNOBeginNum after it, and a
        // last line with no CRLF.
        const QString text =
            QStringLiteral("; 本机设置，请勿删除\r\n[Main]\r\nReceiptNOPreCustom=收据甲\r\n"
                           "这一行没有等号\r\nReceiptNOPreDate=-1\r\nReceiptNOBeginNum = 0000041\r\n"
                           "ReceiptListFilter=2\r\n[Broken\r\nReceiptNOBeginNum=9\r\n\r\n"
                           "[mssql]\r\nDataSource=srv\r\nPassword=3C2B");
        // Four keys, each present in [Main], written in turn.
        const QStringList keys{QStringLiteral("ReceiptNOPreCustom"), QStringLiteral("ReceiptNOPreDate"),
                               QStringLiteral("ReceiptNOBeginNum"), QStringLiteral("ReceiptListFilter")};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        int trips = 0;
        int mismatches = 0;
        // Five encodings times four keys give 20 round trips.
        for (const char* encoding : {"UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "GB18030"}) {
            const auto encode = [encoding](const QString& t) -> QByteArray {
                const QByteArray name(encoding);
                // The UTF-8 byte order mark EF BB BF is put in front of the UTF-8 body.
                if (name == "UTF-8 BOM")
                    return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
                QStringEncoder e(name == "GB18030" ? "GB18030" : name.constData());
                const QByteArray body = e.encode(t);
                // FF FE marks UTF-16 little-endian and FE FF big-endian; the encoder by name
                // writes the body without a mark.
                if (name == "UTF-16LE")
                    return QByteArray("\xFF\xFE", 2) + body;
                if (name == "UTF-16BE")
                    return QByteArray("\xFE\xFF", 2) + body;
                // Plain UTF-8 and GB18030 carry no byte order mark.
                return body;
            };
            for (const QString& key : keys) {
                // The file is rewritten before each key, so every write starts from the same text.
                writeAll(path, encode(text));
                // The value ends with the key's last three characters: ReceiptNOBeginNum gives
                // 新值-Num.
                const QString value = QStringLiteral("新值-") + key.right(3);
                ++trips;
                // The settings path is passed explicitly, so the test's own file is written, not
                // the environment's Config.ini.
                const bool written = WriteIniString(QStringLiteral("Main"), key, value, path);
                // Only the key's own line changes; the first spelling of the key stays.
                QString expected = text;
                // indexOf finds the first spelling, so for ReceiptNOBeginNum the line " = 0000041"
                // in [Main] becomes "ReceiptNOBeginNum=新值-Num", while the one after [Broken stays
                // as it was.
                const qsizetype start = expected.indexOf(key);
                const qsizetype end = expected.indexOf(QStringLiteral("\r\n"), start);
                expected.replace(start, end - start, key + u'=' + value);
                // The file must equal the expected text in the same encoding with the same byte
                // order mark, and reading the key back must give the new value.
                if (!written || readAll(path) != encode(expected) ||
                    ReadIniString(QStringLiteral("Main"), key, QString(), path) != value)
                    ++mismatches;
            }
        }
        figures(
            QStringLiteral("Config.ini round trips (5 encodings x 4 keys): %1 trips, %2 not byte for byte")
                .arg(trips)
                .arg(mismatches));
        QCOMPARE(mismatches, 0);
    }
};

// Runs the test class under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
