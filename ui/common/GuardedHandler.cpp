/*
 * Reports errors caught by RunGuarded: a std::exception goes to the application's general error
 * report, and anything else becomes a fixed plain message.
 */
#include "ui/common/GuardedHandler.h"

#include "core/common/Dialogs.h"
#include "ui/common/ReceiptsApplication.h"

void ReportHandlerError(const std::exception& error)
{
    ReceiptsApplication::reportUncaught(error);
}

void ReportUnknownHandlerError()
{
    ShowPlainMessage(QStringLiteral("发生了未知错误。"));
}
