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

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_background(new QLabel(this)),
      m_panel(new QWidget(this)), m_panelPicture(new QLabel(m_panel)), m_userName(new QComboBox(m_panel)),
      m_password(new QLineEdit(m_panel)), m_directLogin(new QCheckBox(m_panel)),
      m_directLoginText(new QLabel(QStringLiteral("下次直接进入系统"), m_panel)),
      m_login(pictureButton(QStringLiteral("imgLogin"), QStringLiteral("登录"), ArtWork::loginButtonIcon(),
                            m_panel)),
      m_exit(pictureButton(QStringLiteral("imgExit"), QStringLiteral("关闭"), ArtWork::exitButtonIcon(),
                           m_panel))
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    m_background->setObjectName(QStringLiteral("imgBackground"));
    m_background->setScaledContents(true);
    m_panel->setObjectName(QStringLiteral("spnlLoginUI"));
    m_panel->setFixedSize(kPanelWidth, kPanelHeight);
    m_panelPicture->setObjectName(QStringLiteral("imgLoginUI"));
    m_panelPicture->setGeometry(0, 0, kPanelWidth, kPanelHeight); // drawn when first shown

    panelLabel(QStringLiteral("用户名:"), QRect(40, 108, 80, 30), m_panel);
    m_userName->setObjectName(QStringLiteral("cbUserName"));
    m_userName->setEditable(true);
    SetAccessibleName(m_userName, QStringLiteral("用户名"));
    m_userName->setInsertPolicy(QComboBox::NoInsert);
    m_userName->setGeometry(130, 108, 250, 30);

    panelLabel(QStringLiteral("密码:"), QRect(40, 152, 80, 30), m_panel);
    m_password->setObjectName(QStringLiteral("edtPWD"));
    m_password->setAccessibleName(QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("初始密码为空"));
    m_password->setToolTip(QStringLiteral("初始密码为空"));
    m_password->setGeometry(130, 152, 250, 30);

    m_directLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    m_directLogin->setAccessibleName(QStringLiteral("下次直接进入系统"));
    m_directLogin->setGeometry(130, 194, 20, 22);
    m_directLoginText->setObjectName(QStringLiteral("lblDirectLoginTxt"));
    m_directLoginText->setGeometry(152, 194, 200, 22);
    m_directLoginText->setCursor(Qt::PointingHandCursor);
    m_directLoginText->installEventFilter(this);

    m_login->setGeometry(150, 240, 60, 60);
    m_exit->setGeometry(240, 240, 60, 60);
    connectGuarded(m_login, &QToolButton::clicked, this, [this] { imgLoginClick(); });
    connectGuarded(m_exit, &QToolButton::clicked, this, [this] { imgExitClick(); });

    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_directLogin);
    setTabOrder(m_directLogin, m_login);
    setTabOrder(m_login, m_exit);
    m_password->installEventFilter(this);
    m_userName->installEventFilter(this);
    if (m_userName->lineEdit())
        m_userName->lineEdit()->installEventFilter(this);

    FormCreate();
}

void TfrmLogin::FormCreate()
{
    FillUserNameCombo(m_userName);
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
}

void TfrmLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_background->setGeometry(rect());
    m_background->setPixmap(ArtWork::loginBackground(size()));
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    // With direct login the window is never shown: its picture is drawn only when it is needed.
    if (m_panelPicture->pixmap().isNull())
        m_panelPicture->setPixmap(ArtWork::loginPanel(m_panel->size()));
    QDialog::showEvent(event);
    m_password->setFocus();
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event)) {
        // Enter signs in, unless the keyboard is on 关闭.
        RunGuarded([this] { focusWidget() == m_exit ? imgExitClick() : imgLoginClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return; // Escape does not leave the window
    QDialog::keyPressEvent(event);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_password && isEnter(event)) {
        RunGuarded([this] { imgLoginClick(); });
        return true;
    }
    if ((watched == m_userName || watched == m_userName->lineEdit()) && isEnter(event))
        return true; // Enter in the user box does nothing
    if (watched == m_directLoginText && event->type() == QEvent::MouseButtonRelease) {
        RunGuarded([this] { lblDirectLoginTxtClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::lblDirectLoginTxtClick()
{
    m_directLogin->setChecked(!m_directLogin->isChecked());
}

bool TfrmLogin::SignIn()
{
    if (::SignIn(m_userName->currentText(), m_password->text(), m_directLogin->isChecked()))
        return true;
    ShowError(SignInFailedText());
    m_password->clear();
    m_password->setFocus();
    return false;
}

void TfrmLogin::imgLoginClick()
{
    if (SignIn())
        accept();
}

void TfrmLogin::imgExitClick()
{
    done(ExitProgram);
}
