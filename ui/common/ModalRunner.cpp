/*
 * Holds the single installed runner in a function-local static pointer. exec hands each dialog to
 * that runner when one is set, and otherwise calls QDialog::exec.
 */
#include "ui/common/ModalRunner.h"

#include <QDialog>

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
