/*
 * Sends each report dialog through one process-wide runner slot: exec() hands the dialog to the
 * installed runner when there is one, else to QDialog::exec().
 */
#include "ui/report/ModalRunner.h"

#include <QDialog>

namespace report {

namespace {

ModalRunner*& installed()
{
    static ModalRunner* runner = nullptr;
    return runner;
}

} // namespace

int ModalRunner::exec(QDialog& dialog)
{
    if (ModalRunner* runner = installed())
        return runner->run(dialog);
    return dialog.exec();
}

void ModalRunner::install(ModalRunner* runner)
{
    installed() = runner;
}

int ScriptedModalRunner::run(QDialog& dialog)
{
    ++shown;
    if (handlers.isEmpty())
        return QDialog::Rejected;
    const Handler handler = handlers.takeFirst();
    return handler(dialog);
}

} // namespace report
