/*
 * Implements Dialogs with Qt widgets built on the stack, each parented to the active window and
 * shown through ModalRunner::exec. Message boxes take their icon and title from the kind. Both
 * confirmations use the same question box and count only Yes as true. The file dialogs answer an
 * empty string when cancelled, and the print dialog answers whether it was accepted.
 */
#include "ui/common/QtDialogs.h"

#include "ui/common/ModalRunner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QUrl>

QWidget* QtDialogs::parentWindow()
{
    // The active window may be null when none of the program's windows has focus, and then the
    // dialogs have no parent.
    return QApplication::activeWindow();
}

void QtDialogs::message(Kind kind, const QString& text)
{
    QMessageBox box(parentWindow());
    switch (kind) {
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    // Every kind other than Error and Plain gets the information icon.
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    // Plain boxes carry the application display name as their title; every other kind takes
    // titleOf(kind).
    box.setWindowTitle(kind == Kind::Plain ? QApplication::applicationDisplayName() : titleOf(kind));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    ModalRunner::exec(box);
}

bool QtDialogs::confirm(const QString& text)
{
    // The unique_ptr temporary lives until the end of the full expression, so the box outlives its
    // exec.
    return ModalRunner::exec(*questionBox(text, false, parentWindow())) == QMessageBox::Yes;
}

bool QtDialogs::confirmDefaultNo(const QString& text)
{
    return ModalRunner::exec(*questionBox(text, true, parentWindow())) == QMessageBox::Yes;
}

std::unique_ptr<QMessageBox> QtDialogs::questionBox(const QString& text, bool defaultNo, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("确认"), text,
                                             QMessageBox::Yes | QMessageBox::No, parent);
    // Both buttons exist because the box is built with Yes|No; the & makes Y and N their keyboard
    // mnemonics.
    box->button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box->button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Without defaultNo no default button is set, and the choice is left to QMessageBox.
    if (defaultNo)
        box->setDefaultButton(QMessageBox::No);
    return box;
}

QString QtDialogs::openFile(const FileRequest& request)
{
    QFileDialog dialog(parentWindow(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A cancelled dialog and an empty selection both give an empty string.
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::saveFile(const FileRequest& request)
{
    QFileDialog dialog(parentWindow(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // An empty fileName leaves the dialog's own preselection in place.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtDialogs::print(QPrinter* printer)
{
    QPrintDialog dialog(printer, parentWindow());
    return ModalRunner::exec(dialog) == QDialog::Accepted;
}

void QtDialogs::openFolder(const QString& path)
{
    // The result of opening the folder is dropped; tryOpenFolder is the variant that reports it.
    tryOpenFolder(path);
}

bool QtDialogs::tryOpenFolder(const QString& path)
{
    // Opens the path as a local file URL through the desktop; the result is false when the desktop
    // cannot open it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
