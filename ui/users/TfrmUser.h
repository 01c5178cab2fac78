#pragma once

#include "core/users/AccountEditing.h"

#include <QWidget>

class AutoHideMessageLine;
class GridSortProxy;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;

/// The user window "登录用户": lists the accounts and lets the signed-in user add, change and
/// delete accounts within his rights (UserRights; the account operations refuse the rest as
/// well), and switch the direct-login setting, which everybody may do.
class TfrmUser : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmUser)

public:
    explicit TfrmUser(QWidget* parent = nullptr);

    /// The rules text of the window, lines separated by CR LF.
    static QString rulesText();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void InitGrid();
    AccountInput typedInput() const;
    void ResetInput();
    void sgListClick(const QModelIndex& index);
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnCleanClick();
    void chkDirectLoginClick(bool checked);
    void message(const QString& text);
    void fillGrid();

    QCheckBox* chkDirectLogin;
    QLineEdit* edtUserName;
    QLineEdit* edtRealName;
    QLineEdit* edtPWD;
    QLineEdit* edtConfPWD;
    QComboBox* cbStatus;
    QComboBox* cbPower;
    QLabel* lblMsg;
    AutoHideMessageLine* m_msg;
    QPushButton* btnClean;
    QPushButton* btnDelete;
    QPushButton* btnUpdate;
    QPushButton* btnAdd;
    QTableView* sgList;
    QStandardItemModel* m_model;
    GridSortProxy* m_proxy;

    bool m_shown = false;
    bool m_refilling = false; ///< the grid is being refilled or sorted: no row is reached
    QString m_viewerName;
    QString m_viewerPower;
    QString m_selectedId;
    QString m_selectedUserName;
};
