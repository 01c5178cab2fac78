/*
 * Shows a frameless, modal sign-in dialog that covers the primary screen and holds a fixed-size
 * panel with a name box, a password box, a direct-login tick box and two picture buttons. The
 * constructor builds the widgets and then calls FormCreate, which fills the name list and gives
 * the dialog the screen's geometry. resizeEvent stretches the background and centres the panel,
 * and showEvent draws the panel picture once and focuses the password. Enter or 登录 runs SignIn,
 * and the dialog is accepted only when that succeeds; 关闭 ends it with done(ExitProgram).
 */
#include "ui/users/TfrmLogin.h"

#include "core/common/Dialogs.h"
#include "core/users/SignIn.h"
#include "ui/common/ArtWork.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/users/UserNameCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

namespace {

constexpr int kPanelWidth = 450;
constexpr int kPanelHeight = 330;

// The event type is checked before the cast because only key-press events may be read as
// QKeyEvent; both the main Return key and the keypad Enter count.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLabel* panelLabel(const QString& text, const QRect& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QToolButton* pictureButton(const QString& objectName, const QString& hint, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus); // Tab reaches 登录 and 关闭: the window is left by keyboard too
    return button;
}

} // namespace

// Members are initialised in their header declaration order, which puts spnlLoginUI before every
// widget parented to it, and imgBackground first among the dialog's children, so the panel is
// stacked above the background.
TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), imgBackground(new QLabel(this)),
      spnlLoginUI(new QWidget(this)), imgLoginUI(new QLabel(spnlLoginUI)),
      cbUserName(new QComboBox(spnlLoginUI)), edtPWD(new QLineEdit(spnlLoginUI)),
      chkDirectLogin(new QCheckBox(spnlLoginUI)),
      lblDirectLoginTxt(new QLabel(QStringLiteral("下次直接进入系统"), spnlLoginUI)),
      imgLogin(pictureButton(QStringLiteral("imgLogin"), QStringLiteral("登录"), ArtWork::loginButtonIcon(),
                             spnlLoginUI)),
      imgExit(pictureButton(QStringLiteral("imgExit"), QStringLiteral("关闭"), ArtWork::exitButtonIcon(),
                            spnlLoginUI))
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    imgBackground->setScaledContents(true);
    spnlLoginUI->setObjectName(QStringLiteral("spnlLoginUI"));
    spnlLoginUI->setFixedSize(kPanelWidth, kPanelHeight);
    imgLoginUI->setObjectName(QStringLiteral("imgLoginUI"));
    imgLoginUI->setGeometry(0, 0, kPanelWidth, kPanelHeight); // drawn when first shown

    panelLabel(QStringLiteral("用户名:"), QRect(40, 108, 80, 30), spnlLoginUI);
    cbUserName->setObjectName(QStringLiteral("cbUserName"));
    cbUserName->setEditable(true);
    SetAccessibleName(cbUserName, QStringLiteral("用户名"));
    cbUserName->setInsertPolicy(QComboBox::NoInsert);
    cbUserName->setGeometry(130, 108, 250, 30);

    panelLabel(QStringLiteral("密码:"), QRect(40, 152, 80, 30), spnlLoginUI);
    edtPWD->setObjectName(QStringLiteral("edtPWD"));
    edtPWD->setAccessibleName(QStringLiteral("密码"));
    edtPWD->setEchoMode(QLineEdit::Password);
    edtPWD->setPlaceholderText(QStringLiteral("初始密码为空"));
    edtPWD->setToolTip(QStringLiteral("初始密码为空"));
    edtPWD->setGeometry(130, 152, 250, 30);

    chkDirectLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    chkDirectLogin->setAccessibleName(QStringLiteral("下次直接进入系统"));
    chkDirectLogin->setGeometry(130, 194, 20, 22);
    lblDirectLoginTxt->setObjectName(QStringLiteral("lblDirectLoginTxt"));
    lblDirectLoginTxt->setGeometry(152, 194, 200, 22);
    lblDirectLoginTxt->setCursor(Qt::PointingHandCursor);
    // The tick box has no text of its own; this filter lets a click on the caption beside it
    // toggle the box through lblDirectLoginTxtClick.
    lblDirectLoginTxt->installEventFilter(this);

    imgLogin->setGeometry(150, 240, 60, 60);
    imgExit->setGeometry(240, 240, 60, 60);
    connectGuarded(imgLogin, &QToolButton::clicked, this, [this] { imgLoginClick(); });
    connectGuarded(imgExit, &QToolButton::clicked, this, [this] { imgExitClick(); });

    setTabOrder(cbUserName, edtPWD);
    setTabOrder(edtPWD, chkDirectLogin);
    setTabOrder(chkDirectLogin, imgLogin);
    setTabOrder(imgLogin, imgExit);
    // An editable combo's line edit is the widget that receives key presses, so filtering
    // cbUserName alone would not catch Enter typed into the name.
    edtPWD->installEventFilter(this);
    cbUserName->installEventFilter(this);
    if (cbUserName->lineEdit())
        cbUserName->lineEdit()->installEventFilter(this);

    FormCreate();
}

void TfrmLogin::FormCreate()
{
    FillUserNameCombo(cbUserName);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024×768 rectangle is used instead; the resize this causes
    // reaches resizeEvent, which lays out the background and the panel.
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
}

void TfrmLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The background is rebuilt at each new size. Centring uses integer halves: on a 1920×1080
    // screen the panel lands at (735, 375).
    imgBackground->setGeometry(rect());
    imgBackground->setPixmap(ArtWork::loginBackground(size()));
    spnlLoginUI->move((width() - spnlLoginUI->width()) / 2, (height() - spnlLoginUI->height()) / 2);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    // With direct login the window is never shown: its picture is drawn only when it is needed.
    if (imgLoginUI->pixmap().isNull())
        imgLoginUI->setPixmap(ArtWork::loginPanel(spnlLoginUI->size()));
    QDialog::showEvent(event);
    // Focus goes to the password after the base handler, because FillUserNameCombo has already
    // chosen the first active name when there is one.
    edtPWD->setFocus();
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    // QDialog would treat Enter as pressing a default button; handling it here first sends it to
    // sign-in or to exit, depending on where focus sits.
    if (isEnter(event)) {
        // Enter signs in, unless the keyboard is on 关闭.
        RunGuarded([this] { focusWidget() == imgExit ? imgExitClick() : imgLoginClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return; // Escape does not leave the window
    QDialog::keyPressEvent(event);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the password box is consumed here, so it never reaches keyPressEvent or the line
    // edit itself.
    if (watched == edtPWD && isEnter(event)) {
        RunGuarded([this] { imgLoginClick(); });
        return true;
    }
    if ((watched == cbUserName || watched == cbUserName->lineEdit()) && isEnter(event))
        return true; // Enter in the user box does nothing
    if (watched == lblDirectLoginTxt && event->type() == QEvent::MouseButtonRelease) {
        RunGuarded([this] { lblDirectLoginTxtClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::lblDirectLoginTxtClick()
{
    chkDirectLogin->setChecked(!chkDirectLogin->isChecked());
}

bool TfrmLogin::SignIn()
{
    // The qualified ::SignIn calls the free function, which this member of the same name would
    // otherwise hide; the tick box state is passed along with the name and password.
    if (::SignIn(cbUserName->currentText(), edtPWD->text(), chkDirectLogin->isChecked()))
        return true;
    // On failure the dialog stays open and the typed name is kept; only the password is cleared
    // and refocused for another try.
    ShowError(SignInFailedText());
    edtPWD->clear();
    edtPWD->setFocus();
    return false;
}

void TfrmLogin::imgLoginClick()
{
    if (SignIn())
        accept();
}

void TfrmLogin::imgExitClick()
{
    // ExitProgram (2) differs from Accepted (1) and Rejected (0), so the caller of exec() can tell
    // a deliberate exit from a plain close.
    done(ExitProgram);
}
