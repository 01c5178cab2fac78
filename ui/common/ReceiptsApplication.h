#pragma once

#include <QApplication>

/// The application object. An error that no handler catches ends the handler in progress and
/// is shown in a plain message box with its message; the program goes on.
class ReceiptsApplication : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptsApplication)

public:
    ReceiptsApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// What the program's windows look like and speak: the Fusion style, the toolkit's own
    /// dialogs (print, preview, file choice) in Chinese, the program's names. Called once by the
    /// windowed program before its first window.
    void setUpWindows();

    /// The general error report for an exception caught at the top of a handler.
    static void reportUncaught(const std::exception& error);
};
