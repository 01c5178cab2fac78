#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

/// The sign-in window: frameless, covering the screen, with a 450×330 panel in its middle.
/// Created once at program start (its user list is filled then) and shown modally by the main
/// window at most once. Accepted after a successful sign-in; done(ExitProgram) when the exit
/// picture was clicked; rejected when closed any other way (nobody signed in).
class TfrmLogin : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmLogin)

public:
    /// The result of exec() when the user chose to end the program.
    static constexpr int ExitProgram = 2;

    explicit TfrmLogin(QWidget* parent = nullptr);

    /// Checks the typed name and password; on failure shows the error, empties and focuses
    /// the password box. True when somebody signed in.
    bool SignIn();

public Q_SLOTS:
    void imgLoginClick();
    void imgExitClick();
    void lblDirectLoginTxtClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    QLabel* imgBackground;
    QWidget* spnlLoginUI;
    QLabel* imgLoginUI;
    QComboBox* cbUserName;
    QLineEdit* edtPWD;
    QCheckBox* chkDirectLogin;
    QLabel* lblDirectLoginTxt;
    QToolButton* imgLogin;
    QToolButton* imgExit;
};
