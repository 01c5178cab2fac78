/*
 * Runs the benchmark measurements that need a fresh process. The parent starts this same
 * executable again with --child, a run name and a program folder, and RunAsChild in the child
 * picks the run by name. Start and sign-in runs print "mapped <ns>" from the steady clock once
 * their window is exposed and painted. RunStartChild subtracts its own stamp, taken before the
 * spawn. Memory runs print tab-separated milliseconds and megabytes read from /proc/self/status.
 * Any failing child ends the parent through qFatal.
 */
#include "bench/ChildRuns.h"

#include "bench/Operations.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptStore.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"
#include "ui/common/ArtWork.h"
#include "ui/common/QtDialogs.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/shell/ProgramStart.h"
#include "ui/shell/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Indexed by int(ChildRun), both to name a run on the command line and to pick it in RunAsChild,
// so the order here must follow the enum's.
const char* const kRunNames[] = {"project-start",     "bare-start",     "list-memory", "chart-memory",
                                 "bare-chart-memory", "project-signin", "bare-signin"};

/// Resident and peak memory of this process in MB, from /proc.
double memoryMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Finds the line starting with key, such as "VmRSS:   204800 kB", and takes its first number,
    // in kB, divided by 1024: 200 MB. A missing file or key answers 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void waitUntilMapped(QWidget& window)
{
    QElapsedTimer patience;
    patience.start();
    // Processes events in 5 ms slices until the native window exists and is exposed. It gives up
    // after 10 seconds and returns without saying so.
    while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && patience.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents(); // the first paint
}

/// The moment of now on the machine's monotonic clock, which every process shares.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Tells the parent when the window was mapped and painted.
void reportMapped()
{
    std::printf("mapped %lld\n", static_cast<long long>(monotonicNs()));
    // Flushed at once, because stdout into a pipe is buffered and std::_Exit in the sign-in runs
    // would drop whatever is still in the buffer.
    std::fflush(stdout);
}

int projectStart(const QString& folder)
{
    // What main() does, up to the first mapped main window.
    qobject_cast<ReceiptsApplication*>(QCoreApplication::instance())->setUpWindows();
    AppPaths::setProgramFolder(folder);
    QtDialogs dialogs;
    Dialogs::install(&dialogs);
    int exitCode = 1;
    // Only a window that StartMainWindow answers is waited for and reported. No window leaves exit
    // code 1, which RunChild treats as fatal.
    if (const std::unique_ptr<TfrmMain> window = StartMainWindow()) {
        waitUntilMapped(*window);
        reportMapped();
        exitCode = 0;
    }
    // Uninstalled before the local QtDialogs object goes out of scope.
    Dialogs::install(nullptr);
    return exitCode;
}

/// Watches for a dialog shown over the main window with the keyboard in one of its fields; once
/// it is there and painted, tells the parent and ends the process (the dialog's own loop never
/// returns without an answer).
void reportWhenReadyForTyping()
{
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(1);
    // Checks every millisecond. The timer is parented to the application and serves as its own
    // context, so it keeps firing inside a dialog's nested exec() loop.
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QWidget* focus = QApplication::focusWidget();
        // Ready means three things: a modal window is active, the keyboard focus sits in a widget
        // of that window, and its native window is exposed.
        if (!dialog || !focus || focus->window() != dialog || !dialog->windowHandle() ||
            !dialog->windowHandle()->isExposed())
            return;
        QCoreApplication::processEvents(); // the first paint
        reportMapped();
        // Ends the process at once, without destructors or atexit handlers. This also leaves the
        // modal loop, which would otherwise wait for input.
        std::_Exit(0);
    });
    watch->start();
}

/// A bold caption in the default face, as the navigation's titles and the sign-in's title are.
QFont boldFont(const QFont& base, int pointSize = 0)
{
    QFont font = base;
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

/// The bare side's main window: what the program's first window shows, in the same fonts and
/// the same kinds of boxes, from plain widgets: four bold titles on the left, a tab strip, a
/// framed box of three captioned picture buttons above the rights text one size larger, and a
/// status bar naming the user and the data folder. Maximised.
void showBareMainWindow(QMainWindow& window, const QString& dataFolder)
{
    ReceiptsApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    window.setWindowTitle(QStringLiteral("澄川收据通 V2.7"));
    auto* central = new QWidget(&window);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    for (const QString& title : {QStringLiteral("打印收据"), QStringLiteral("基础数据"),
                                 QStringLiteral("数据统计"), QStringLiteral("数  据  库")}) {
        auto* button = new QToolButton(central);
        button->setText(title);
        button->setFont(boldFont(button->font()));
        button->setFixedSize(185, 40);
        titles->addWidget(button);
    }
    titles->addStretch(1);
    outer->addLayout(titles);
    auto* right = new QVBoxLayout;
    auto* tabs = new QTabBar(central);
    tabs->setDocumentMode(true);
    tabs->setFixedHeight(30);
    right->addWidget(tabs);
    auto* page = new QWidget(central);
    auto* box = new QGroupBox(page);
    // The box and the rights text are placed by hand at fixed positions on the page, not by a
    // layout.
    box->setFixedSize(337, 129);
    box->move(40, 50);
    auto* buttons = new QHBoxLayout(box);
    const QIcon icons[] = {ArtWork::quickPrintIcon(), ArtWork::quickStatReceiptIcon(),
                           ArtWork::quickStatSaleIcon()};
    const QString captions[] = {QStringLiteral("打印收据"), QStringLiteral("收据统计"),
                                QStringLiteral("销售统计")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(box);
        button->setText(captions[i]);
        button->setIcon(icons[i]);
        button->setIconSize(QSize(56, 56));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(100, 97);
        buttons->addWidget(button);
    }
    auto* rights = new QLabel(RightsText(), page);
    QFont larger = rights->font();
    // Two points larger than the label's default, and unhinted.
    larger.setPointSize(larger.pointSize() + 2);
    larger.setHintingPreference(QFont::PreferNoHinting);
    rights->setFont(larger);
    rights->adjustSize();
    rights->move(40, 200);
    right->addWidget(page, 1);
    auto* status = new QStatusBar(central);
    // Three fixed 250-wide centred panels, the middle one naming no signed-in user, followed by
    // the data folder as a permanent widget at the right end.
    for (const QString& text : {QString(), QStringLiteral("当前用户: [未登录]"), QString()}) {
        auto* panel = new QLabel(text, status);
        panel->setFixedWidth(250);
        panel->setAlignment(Qt::AlignCenter);
        status->addWidget(panel);
    }
    status->addPermanentWidget(new QLabel(QStringLiteral("数据文件夹: ") + dataFolder, status));
    right->addWidget(status);
    outer->addLayout(right, 1);
    window.setCentralWidget(central);
    // Sized to the primary screen's available area, when there is a screen, before showing
    // maximised.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
}

int projectSignIn(const QString& folder)
{
    // Armed before the program starts. Once the sign-in dialog is ready, the watcher ends the
    // process with 0 from inside that dialog's own modal loop.
    reportWhenReadyForTyping();
    projectStart(folder);
    // Reached only if no dialog became ready, which RunChild treats as a failed run.
    return 1; // the sign-in window never showed
}

/// The bare side's sign-in window: what the program's shows, from plain widgets: a full-screen
/// picture behind a panel with its picture, the bold title, the user and password boxes, the
/// direct-login box and two picture buttons.
int bareSignIn(const QString& folder)
{
    reportWhenReadyForTyping();
    QMainWindow window;
    showBareMainWindow(window, QDir::toNativeSeparators(folder + QStringLiteral("/Data")));
    // Frameless and full screen over the bare main window, falling back to 1024 by 768 when no
    // screen is known.
    QDialog dialog(&window, Qt::Dialog | Qt::FramelessWindowHint);
    const QScreen* screen = QGuiApplication::primaryScreen();
    dialog.setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    auto* background = new QLabel(&dialog);
    background->setScaledContents(true);
    background->setGeometry(dialog.rect());
    background->setPixmap(ArtWork::loginBackground(dialog.size()));
    auto* panel = new QWidget(&dialog);
    panel->setFixedSize(450, 330);
    // Centred: on a 1920 by 1080 screen the 450 by 330 panel sits at 735, 375.
    panel->move((dialog.width() - panel->width()) / 2, (dialog.height() - panel->height()) / 2);
    auto* picture = new QLabel(panel);
    picture->setGeometry(panel->rect());
    picture->setPixmap(ArtWork::loginPanel(panel->size()));
    auto* title = new QLabel(QStringLiteral("澄川收据通"), panel);
    title->setFont(boldFont(title->font(), 17));
    title->setGeometry(40, 40, 370, 40);
    const auto label = [panel](const QString& text, int y) {
        auto* l = new QLabel(text, panel);
        l->setGeometry(40, y, 80, 30);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    label(QStringLiteral("用户名:"), 108);
    auto* name = new QComboBox(panel);
    name->setEditable(true);
    name->addItems({QStringLiteral("admin")});
    name->setGeometry(130, 108, 250, 30);
    label(QStringLiteral("密码:"), 152);
    auto* password = new QLineEdit(panel);
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("初始密码为空"));
    password->setGeometry(130, 152, 250, 30);
    (new QCheckBox(panel))->setGeometry(130, 194, 20, 22);
    (new QLabel(QStringLiteral("下次直接进入系统"), panel))->setGeometry(152, 194, 200, 22);
    const QIcon icons[] = {ArtWork::loginButtonIcon(), ArtWork::exitButtonIcon()};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QToolButton(panel);
        button->setIcon(icons[i]);
        button->setIconSize(QSize(48, 48));
        button->setAutoRaise(true);
        button->setGeometry(150 + 90 * i, 240, 60, 60);
    }
    // exec() runs a nested loop that would block here, so it is started from the event loop once
    // that runs. Focus goes to the password box first, which is where the watcher looks for it.
    QTimer::singleShot(0, &dialog, [&dialog, password] {
        password->setFocus();
        dialog.exec();
    });
    // The single shot fires while these loops process events, so the dialog's modal loop runs
    // inside them and the watcher ends the process from there. Reaching return 1 means no ready
    // dialog was seen within the wait.
    waitUntilMapped(window);
    QElapsedTimer patience;
    patience.start();
    while (patience.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return 1;
}

int bareStart(const QString& folder)
{
    QMainWindow window;
    // The same main window as in the sign-in run, stamped as soon as it is mapped and painted.
    showBareMainWindow(window, QDir::toNativeSeparators(folder + QStringLiteral("/Data")));
    waitUntilMapped(window);
    reportMapped();
    return 0;
}

int listMemory(const QString& folder)
{
    AppPaths::setProgramFolder(folder);
    // Opens the connection before the memory reading and the timer start, so neither counts it.
    Database::connection();
    QTableView view;
    ReceiptListModel list;
    view.setModel(&list);
    view.resize(1400, 700);
    view.show();
    waitUntilMapped(view);
    // Resident memory once the empty table is shown. The peak is read only after the list is
    // filled and painted.
    const double started = memoryMb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> count = FillReceiptList(kFilterAll, list);
    view.setCurrentIndex(list.index(0, ReceiptListModel::ReceiptNOColumn));
    view.repaint();
    const double firstScreenMs = double(timer.nsecsElapsed()) / 1e6;
    // Prints, tab separated: the count text (or ? when filling failed), milliseconds to the first
    // painted screen, starting MB and peak MB.
    std::printf("%s\t%.1f\t%.1f\t%.1f\n", qPrintable(count.value_or(QStringLiteral("?"))), firstScreenMs,
                started, memoryMb("VmHWM:"));
    // A failed fill answers 1, which makes RunChild stop the benchmark.
    return count ? 0 : 1;
}

/// A chart of every receipt read, built and shown: milliseconds to the first paint, memory at
/// start and the peak.
int chartMemory(const QString& folder, bool bare)
{
    AppPaths::setProgramFolder(folder);
    Database::connection();
    const double started = memoryMb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    // Both kinds of chart are built inside the timed span; the bare one is handed the database
    // file's path.
    const std::unique_ptr<QWidget> chart =
        bare ? BareChartOfEveryReceipt(AppPaths::databasePath()) : ProjectChartOfEveryReceipt();
    chart->show();
    waitUntilMapped(*chart);
    chart->repaint();
    std::printf("%.1f\t%.1f\t%.1f\n", double(timer.nsecsElapsed()) / 1e6, started, memoryMb("VmHWM:"));
    return 0;
}

} // namespace

QString RunChild(ChildRun run, const QString& programFolder)
{
    QProcess child;
    // The child's errors go straight to this process's stderr, leaving stdout for its results.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same executable, with argv[1] --child, argv[2] the run's name and argv[3]
    // the folder: the shape RunAsChild checks.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QLatin1String(kRunNames[int(run)]), programFolder});
    // Waits two minutes at most. A timeout, a crash or any exit code but 0 ends the parent with
    // qFatal.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the child run %s failed", kRunNames[int(run)]);
    return QString::fromUtf8(child.readAllStandardOutput());
}

double RunStartChild(ChildRun run, const QString& programFolder)
{
    // Stamped before the spawn, so the time includes starting the process, loading libraries and
    // building the window.
    const qint64 started = monotonicNs();
    const QString output = RunChild(run, programFolder);
    const qsizetype at = output.indexOf(QStringLiteral("mapped "));
    if (at < 0)
        qFatal("the child run %s did not say when its window was mapped", kRunNames[int(run)]);
    // The number after "mapped ", up to the line end. A stamp of 5,350,000,000 ns against a start
    // of 5,000,000,000 ns gives 350 ms.
    const qint64 mapped = QStringView(output).mid(at + 7).split(u'\n').value(0).toLongLong();
    return double(mapped - started) / 1e6;
}

bool RunAsChild(int argc, char** argv, int* exitCode)
{
    // Any command line not shaped like a child run is left to the benchmark's own main.
    if (argc < 4 || qstrcmp(argv[1], "--child") != 0)
        return false;
    // Made before any run, since every run shows or builds widgets.
    ReceiptsApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    // Compares the name with the entries of kRunNames in turn. Any other name, list-memory
    // included, runs listMemory.
    if (qstrcmp(argv[2], kRunNames[int(ChildRun::ProjectStart)]) == 0)
        *exitCode = projectStart(folder);
    else if (qstrcmp(argv[2], kRunNames[int(ChildRun::BareStart)]) == 0)
        *exitCode = bareStart(folder);
    else if (qstrcmp(argv[2], kRunNames[int(ChildRun::ChartMemory)]) == 0)
        *exitCode = chartMemory(folder, false);
    else if (qstrcmp(argv[2], kRunNames[int(ChildRun::BareChartMemory)]) == 0)
        *exitCode = chartMemory(folder, true);
    else if (qstrcmp(argv[2], kRunNames[int(ChildRun::ProjectSignIn)]) == 0)
        *exitCode = projectSignIn(folder);
    else if (qstrcmp(argv[2], kRunNames[int(ChildRun::BareSignIn)]) == 0)
        *exitCode = bareSignIn(folder);
    else
        *exitCode = listMemory(folder);
    return true;
}
