/*
 * Edits how receipt numbers are built: an optional custom prefix, an optional date prefix and a
 * starting running number, with a preview label that every tick and keystroke recomputes through
 * RefreshPreview. The stored settings are loaded once, on the first successful show. Saving writes
 * them through SaveReceiptNumbering and then emits ReceiptNumberEvents::saved. One stand-alone
 * instance is kept in a function-local QPointer: showAsWindow creates it on first use and raises
 * it on later calls.
 */
#include "ui/receipts/TfrmReceiptNO.h"

#include "core/common/BoolText.h"
#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/common/NumberInput.h"
#include "core/common/TextRules.h"
#include "core/masterdata/KeyRules.h"
#include "core/receipts/ReceiptNumberEvents.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/settings/AppPaths.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/masterdata/TypedCharFilter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

/// A pasted line break would end the settings line it is stored in: it is dropped as it arrives.
void dropLineBreaks(QLineEdit* edit)
{
    // The breaks are removed when textEdited fires, which covers typing and pasting. Text set by
    // the program is not touched, because setText does not emit textEdited.
    connectGuarded(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
        if (!text.contains(breaks))
            return;
        // The cursor moves back by the number of breaks that stood before it. For example,
        // "ab\ncd" with the cursor at 5 becomes "abcd" with the cursor at 4.
        const int cursor = edit->cursorPosition() - int(text.left(edit->cursorPosition()).count(breaks));
        edit->setText(QString(text).remove(breaks));
        edit->setCursorPosition(cursor);
    });
}

// A QPointer resets itself to null when the window is deleted, so showAsWindow can tell that it
// must create a new window.
QPointer<TfrmReceiptNO>& standalone()
{
    static QPointer<TfrmReceiptNO> window;
    return window;
}

QString todayPrefix()
{
    // The date prefix is today's date as six characters, two each for year, month and day.
    return Clock::today().toString(QStringLiteral("yyMMdd"));
}

} // namespace

TfrmReceiptNO::TfrmReceiptNO(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmReceiptNO"));
    setWindowTitle(QStringLiteral("设置收据编号"));

    lbl1 = new QLabel(QStringLiteral("注意: 收据编号不允许出现重复！"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    chkNOPreCustom = new QCheckBox(QStringLiteral("自定义前缀:"), this);
    chkNOPreCustom->setObjectName(QStringLiteral("chkNOPreCustom"));
    chkNOPreCustom->setChecked(true);
    edtNOPreCustom = new QLineEdit(QStringLiteral("A"), this);
    edtNOPreCustom->setObjectName(QStringLiteral("edtNOPreCustom"));
    chkNOPreDate = new QCheckBox(QStringLiteral("加日期前缀:"), this);
    chkNOPreDate->setObjectName(QStringLiteral("chkNOPreDate"));
    edtNOPreDate = new QLineEdit(todayPrefix(), this);
    edtNOPreDate->setObjectName(QStringLiteral("edtNOPreDate"));
    edtNOPreDate->setReadOnly(true);
    lbl2 = new QLabel(QStringLiteral("自定义起始数:"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    edtBeginNum = new QLineEdit(QStringLiteral("0000001"), this);
    edtBeginNum->setObjectName(QStringLiteral("edtBeginNum"));
    dropLineBreaks(edtNOPreCustom);
    dropLineBreaks(edtBeginNum);
    lbl2->setBuddy(edtBeginNum);
    lbl3 = new QLabel(QStringLiteral("最终编号预览:"), this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    // The initial preview matches the default inputs: the custom prefix "A" with the running
    // number "0000001". The date box starts unticked.
    lblPreview = new QLabel(QStringLiteral("A0000001"), this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    QFont bold = lblPreview->font();
    bold.setBold(true);
    lblPreview->setFont(bold);
    lblPreview->setAccessibleName(AccessibleNameOf(lbl3->text()));
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    for (QCheckBox* box : {chkNOPreCustom, chkNOPreDate})
        box->setAccessibleName(AccessibleNameOf(box->text()));
    edtNOPreCustom->setAccessibleName(AccessibleNameOf(chkNOPreCustom->text()));
    edtNOPreDate->setAccessibleName(AccessibleNameOf(chkNOPreDate->text()));
    edtBeginNum->setAccessibleName(AccessibleNameOf(lbl2->text()));

    auto* grid = new QGridLayout;
    grid->addWidget(chkNOPreCustom, 0, 0);
    grid->addWidget(edtNOPreCustom, 0, 1);
    grid->addWidget(chkNOPreDate, 1, 0);
    grid->addWidget(edtNOPreDate, 1, 1);
    grid->addWidget(lbl2, 2, 0);
    grid->addWidget(edtBeginNum, 2, 1);
    grid->addWidget(lbl3, 3, 0);
    grid->addWidget(lblPreview, 3, 1);
    grid->setColumnMinimumWidth(1, 220);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblMsg, 1);
    bottom->addWidget(btnSave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);
    // The window size is fixed at its layout's size hint, but never smaller than 380x230.
    setFixedSize(sizeHint().expandedTo(QSize(380, 230)));

    m_message = new AutoHideMessageLine(lblMsg, this);
    // Full-width digits typed in a Chinese input method's full-width mode count as digits.
    TypedCharFilter::install(edtBeginNum, [](const QString&, QChar typed) {
        return AcceptRunningNumberKey(NormalizeNumberInput(QString(typed)).at(0));
    });
    // Text that arrives by paste is normalised too. The text is rewritten only when normalising
    // changes it, which avoids a needless textChanged and preview refresh.
    connectGuarded(edtBeginNum, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString plain = NormalizeNumberInput(text);
        if (plain != text)
            edtBeginNum->setText(plain);
    });

    // Clicks and the ticks set by loading alike refresh the preview.
    connectGuarded(chkNOPreCustom, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
    connectGuarded(chkNOPreDate, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
    for (QLineEdit* box : {edtNOPreCustom, edtNOPreDate, edtBeginNum})
        connectGuarded(box, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
    connectGuarded(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    RefreshPreview();
}

void TfrmReceiptNO::showAsWindow()
{
    QPointer<TfrmReceiptNO>& window = standalone();
    if (!window) {
        window = new TfrmReceiptNO;
        window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        // The window is centred on the primary screen's available area before its first show. If
        // no primary screen exists, the default position is used.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        // The window lives until the program ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

TfrmReceiptNO* TfrmReceiptNO::standaloneWindow()
{
    return standalone();
}

void TfrmReceiptNO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loaded once: showing the window again (another tab, back from minimised, a second
    // double-click on the number field) keeps what the operator entered. A load that failed
    // is tried again at the next show.
    if (m_loaded)
        return;
    // m_loaded is set only after FormShow has returned, so it stays false when FormShow stops
    // partway.
    RunGuarded([this] {
        FormShow();
        m_loaded = true;
    });
}

void TfrmReceiptNO::FormShow()
{
    edtNOPreDate->setText(todayPrefix());
    const QString prefix = GetReceiptNOPreCustom();
    edtNOPreCustom->setText(prefix);
    // The custom box is ticked only when a prefix is stored. Each setText and setChecked here
    // fires the connected signals, so the preview already shows the loaded values when this
    // returns.
    chkNOPreCustom->setChecked(!prefix.isEmpty());
    chkNOPreDate->setChecked(ReceiptNumberUsesDate()); // a value that is not a boolean stops the load here
    edtBeginNum->setText(GetReceiptNOBeginNum());
}

void TfrmReceiptNO::RefreshPreview()
{
    // The edit fields are enabled only while their boxes are ticked. For example, with only the
    // custom box ticked, "A" and "0000001" give "A0000001". Ticking the date box inserts today's
    // six digits between them.
    edtNOPreCustom->setEnabled(chkNOPreCustom->isChecked());
    edtNOPreDate->setEnabled(chkNOPreDate->isChecked());
    QString preview;
    if (chkNOPreCustom->isChecked())
        preview += TrimBlanks(edtNOPreCustom->text());
    if (chkNOPreDate->isChecked())
        preview += TrimBlanks(edtNOPreDate->text());
    preview += TrimBlanks(edtBeginNum->text());
    lblPreview->setText(preview);
}

void TfrmReceiptNO::btnSaveClick()
{
    const QString prefix = chkNOPreCustom->isChecked() ? TrimBlanks(edtNOPreCustom->text()) : QString();
    // The date choice is stored as the text "-1" for ticked and "0" for unticked.
    const QString usesDate = chkNOPreDate->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    const bool written = SaveReceiptNumbering(prefix, usesDate, TrimBlanks(edtBeginNum->text()));
    // The saved signal is emitted whether or not the write succeeded.
    Q_EMIT ReceiptNumberEvents::instance()->saved();
    // The message line is not restarted here: the message stays until the next expiry. A
    // settings file that cannot be written is reported as such, never announced as saved.
    if (written) {
        m_message->show(QStringLiteral("提示: 保存成功！"));
    } else {
        m_message->show(QStringLiteral("提示: 保存失败！"));
        ShowError(QStringLiteral("收据编号设置无法写入配置文件 %1，请检查该文件是否可写。")
                      .arg(AppPaths::shown(AppPaths::configPath())));
    }
}
