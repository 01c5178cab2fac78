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

    /// The general error report for an exception caught at the top of a handler.
    static void reportUncaught(const std::exception& error);
};
