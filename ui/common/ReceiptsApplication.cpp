#include "ui/common/ReceiptsApplication.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "ui/common/LabelledComboAccessible.h"

#include <QAccessible>

ReceiptsApplication::ReceiptsApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    QAccessible::installFactory(LabelledComboAccessible::factory);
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
