#include "ui/common/ReceiptsApplication.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/common/MemoryReuse.h"
#include "ui/common/LabelledComboAccessible.h"

#include <QAccessible>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

ReceiptsApplication::ReceiptsApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    KeepFreedMemoryForReuse();
    QAccessible::installFactory(LabelledComboAccessible::factory);
}

void ReceiptsApplication::setUpWindows()
{
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    // The application's name, not a display name: Qt would append a display name to every
    // window caption ("澄川收据通 V2.7 — 澄川收据通", "错误 — 澄川收据通").
    setApplicationName(QStringLiteral("澄川收据通"));
    // The menu entry the desktop matches the windows with (cn.chengchuan.receipts.desktop).
    setDesktopFileName(QStringLiteral("cn.chengchuan.receipts"));
}

bool ReceiptsApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportUncaught(error);
    } catch (...) {
        ShowPlainMessage(QStringLiteral("发生了未知错误。"));
    }
    return false;
}

void ReceiptsApplication::reportUncaught(const std::exception& error)
{
    if (auto* app = dynamic_cast<const AppError*>(&error))
        ShowPlainMessage(app->message());
    else
        ShowPlainMessage(QString::fromUtf8(error.what()));
}
