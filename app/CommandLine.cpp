/*
 * Splits the program's argv into its own options (--data-folder with a separate or "=" value,
 * --help/-h, --version/-V) and the words left for the modes. read() makes one pass over argv and
 * keeps the rest as a null-terminated array of char pointers. It drops --data-folder and its
 * value, and marks help or version while still keeping those words. It then checks that help or
 * version stand alone. A fault is kept as text for main to print. The three static text functions
 * build what main writes for help, version and an unknown word.
 */
#include "CommandLine.h"

#include "core/storage/DataFolder.h"

#include <cstring>

namespace {
// Used for both spellings; its length (13) is the prefix tested for the "=" form.
const char* const kDataFolder = "--data-folder";

bool isHelp(const char* argument)
{
    // Only exact matches count, so "--help=1" or "-hv" fall through as ordinary words.
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool isVersion(const char* argument)
{
    return std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0;
}

bool isHelpOrVersion(const char* argument)
{
    // Used by the stand-alone check, where either flag may be the one allowed word.
    return isHelp(argument) || isVersion(argument);
}
} // namespace

// Example: {"receipts","--data-folder","/srv/d","--pdf","a.pdf"} yields dataFolder "/srv/d", argc
// 3 and argv {"receipts","--pdf","a.pdf",null}. The kept pointers point into the caller's argv
// strings, so those must outlive the result.
CommandLine CommandLine::read(int argc, char** argv)
{
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        // i > 0 keeps argv[0], the program name, from ever being read as an option.
        if (i > 0 && std::strcmp(argument, kDataFolder) == 0) {
            // An empty next word counts as missing, so "--data-folder ''" is refused rather than
            // meaning no folder; break leaves the remaining words uncopied.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                line.m_fault = QStringLiteral("参数 --data-folder 后面缺少文件夹。");
                break;
            }
            // ++i consumes the value so it is not examined again; a value such as "--help" is
            // taken as the folder name.
            line.m_dataFolder = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        const std::size_t prefix = std::strlen(kDataFolder);
        // The '=' test stops words like "--data-folderX" from matching; plain "--data-folder" has
        // '\0' there and was handled above.
        if (i > 0 && std::strncmp(argument, kDataFolder, prefix) == 0 && argument[prefix] == '=') {
            // For "--data-folder=/srv/d" the value starts at offset 14, just past the '='.
            line.m_dataFolder = QString::fromLocal8Bit(argument + prefix + 1);
            if (line.m_dataFolder.isEmpty()) {
                line.m_fault = QStringLiteral("参数 --data-folder 后面缺少文件夹。");
                break;
            }
            continue;
        }
        // The flags are set, but the word is still copied below so the stand-alone check can see
        // its position.
        if (i > 0 && isHelp(argument))
            line.m_help = true;
        if (i > 0 && isVersion(argument))
            line.m_version = true;
        line.m_argv.push_back(argv[i]);
    }
    // --help and --version stand alone: a word beside them is a mistake, not something to ignore.
    if (line.m_fault.isEmpty() && (line.m_help || line.m_version)) {
        // The first help or version word is allowed; any other word fails.
        // {"prog","extra","--help"} fails on "extra", and {"prog","--version","-h"} fails on "-h"
        // because a flag was already seen.
        bool flagSeen = false;
        for (std::size_t i = 1; i < line.m_argv.size(); ++i) {
            if (!flagSeen && isHelpOrVersion(line.m_argv[i])) {
                flagSeen = true;
                continue;
            }
            // trimmed() drops the newline unknownArgumentText ends with, since the fault is
            // printed with its own newline.
            line.m_fault = unknownArgumentText(QString::fromLocal8Bit(line.m_argv[i])).trimmed();
            break;
        }
    }
    // Counted before the terminator is pushed, so argc excludes the null entry, as argv[argc]
    // requires.
    line.m_argc = int(line.m_argv.size());
    line.m_argv.push_back(nullptr); // argv[argc] is a null pointer, as the application object expects
    return line;
}

// %1 becomes the data-folder environment variable's name and %2 the per-user data folder path.
QString CommandLine::helpText()
{
    return QStringLiteral(
               "用法：receipts [--data-folder 文件夹] [模式]\n"
               "\n"
               "不带模式时打开登录窗口和主窗口。退出码：正常关闭为 0；无法启动（数据文件夹或数据库有问题，\n"
               "原因写在标准错误上并在窗口中说明）为 1。\n"
               "\n"
               "数据文件夹（每种模式都适用）：\n"
               "  --data-folder 文件夹\n"
               "      使用这个数据文件夹（Config.ini、Data.mdb、Template），例如网络上的共用文件夹。\n"
               "      文件夹必须已经存在；空文件夹先放入随程序提供的默认文件。\n"
               "      环境变量 %1 作用相同，命令行优先。\n"
               "      都没有指定时：程序旁有可写的 Data 文件夹就用它（便携方式）；否则用本用户的\n"
               "      数据文件夹 %2，第一次启动时由随程序提供的默认文件建立。\n"
               "\n"
               "备份（窗口中的“数  据  库”）：\n"
               "  备份目录为 ~/澄川收据通数据库备份；用 --data-folder 或 %1 指定的数据文件夹，为其中的\n"
               "  澄川收据通数据库备份。手动备份名为 "
               "Data_yyyy-MM-dd-hhmmss.bak；自动备份（每天第一次启动时，\n"
               "  以及收据有改动后退出时）名为 Auto_yyyy-MM-dd-hhmmss.bak。一个备份目录只放一个数据库的备份\n"
               "  （记在其中的 .receipts-backup-owner "
               "文件里）；另一个数据库的备份放进其中以“数据库_”开头的文件夹，\n"
               "  自动删除旧备份时只删本数据库的。Config.ini 的 [Backup] 节：AutoBackup=1（0 "
               "关闭自动备份）、\n"
               "  AutoBackupKeep=30（保留的自动备份份数）、SecondFolder=（第二备份目录，例如 U 盘）。\n"
               "\n"
               "模式：\n"
               "  --pdf 输出.pdf [--sign] --template 模板名称 收据号…\n"
               "      按所给顺序把收据写入一个 PDF 文件。--sign 为文件加上电子签名（本机的证书，或导入的\n"
               "      单位证书；设置“保存PDF时一律电子签名”打开时不加 --sign "
               "也签名）；签名失败时不留下文件。\n"
               "  --print 打印机名称 --template 模板名称 收据号…\n"
               "      按所给顺序把收据作为一个打印任务送往打印机。\n"
               "      退出码：0 完成；1 模板、收据或打印机不存在，或文件无法写入；2 参数有误。\n"
               "  --copy-to-server\n"
               "      把本机数据库的全部数据复制到 Config.ini 中设置的数据库服务器（服务器上须是空库），\n"
               "      逐表打印行数。退出码：0 已复制；1 什么也没有复制（原因写在标准错误上）。\n"
               "  --encipher-password\n"
               "      从标准输入读入数据库服务器的密码（终端上输入时不显示），打印填入 [postgresql] 的\n"
               "      Password 的文本。退出码：0 完成；2 没有读到密码、密码为空或无法加密。\n"
               "  --import-products 文件 [--update] [--skip-refused] [--add-units]\n"
               "                    [--sheet 工作表] [--heading-row 行号]\n"
               "      从 .xlsx 或 .csv 文件导入产品（仅新增；--update 也更新有变化的产品；\n"
               "      --skip-refused 跳过不能导入的行；--add-units 把不在产品单位列表中的\n"
               "      单位添加到列表）。工作簿读打开时看到的工作表，--sheet 指定另一个；\n"
               "      标题行在前几行中自动查找，--heading-row 指定第几行。CSV 文件的编码和\n"
               "      分隔符（逗号、分号、制表符）自动识别。先打印读取了什么、不导入的列、\n"
               "      预览的汇总和每个被拒绝的行。\n"
               "      退出码：0 已导入；1 有被拒绝的行，什么也没写入；2 参数有误或文件无法读取；\n"
               "      3 数据库拒绝写入，什么也没写入。\n"
               "  --verify 文本|-\n"
               "      核对收据上防伪二维码的文本（- 表示从标准输入读取）。退出码：0 真实收据；\n"
               "      3 真实，但存档已改动；4 真实，但已删除；5 签名不符；6 未知密钥；\n"
               "      7 无法识别；8 真实，但已作废；1 无法验证（数据库出错）；2 参数有误。\n"
               "  --verify-pdf 文件.pdf\n"
               "      核对签名的收据 PDF：签名是否覆盖整个文件且没有改动、签名证书是否本机（或导入的单位\n"
               "      证书）的，再把其中每张收据与数据库核对。退出码同 --verify：0 真实收据；3 真实，但\n"
               "      存档已改动；4 真实，但已删除；5 签名不符（文件在签名后被改动）；6 未知证书；7 "
               "无法识别\n"
               "      （没有签名或不是收据文件）；8 真实，但已作废；1 无法验证（文件或数据库无法读取）；\n"
               "      2 参数有误。\n"
               "  --print-schema postgresql|sqlite\n"
               "      把随程序提供的表结构（含初始数据）打印到标准输出，例如在数据库服务器上载入：\n"
               "      receipts --print-schema postgresql | psql -h 服务器 -U receipts -d receipts -1\n"
               "      退出码：0 完成；1 无法写出；2 数据库类型无效。\n"
               "  -h, --help       显示本说明（退出码 0）。\n"
               "  -V, --version    显示版本（退出码 0）。\n"
               "\n"
               "未知的参数、缺少值的参数：退出码 2，原因写在标准错误上。\n"
               "数据文件夹无法使用时（例如指定的文件夹不存在）：退出码 1（--encipher-password 为 2），\n"
               "原因写在标准错误上。\n")
        .arg(QLatin1String(DataFolder::kEnvironmentVariable), QStringLiteral("~/.local/share/receipts/Data"));
}

QString CommandLine::versionText()
{
    return QStringLiteral("澄川收据通（receipts）%1\n").arg(QStringLiteral(RECEIPTS_VERSION));
}

// Ends in a newline so it can be printed as is; read() trims it when storing it as a fault.
QString CommandLine::unknownArgumentText(const QString& argument)
{
    return QStringLiteral("未知的参数“%1”。运行 receipts --help 查看用法。\n").arg(argument);
}
