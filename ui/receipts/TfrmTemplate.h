#pragma once

#include <QWidget>

class QPushButton;
class QStandardItemModel;
class QTableView;

/// "修改收据模板": lists the templates of Data/Template and opens one in the designer on a
/// double-click. Its list is the one of program start until "刷新模板列表".
class TfrmTemplate : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmTemplate)

public:
    /// Lists the templates there are now.
    explicit TfrmTemplate(QWidget* parent = nullptr);
    /// Lists `templates`, names listed earlier (at program start).
    explicit TfrmTemplate(const QStringList& templates, QWidget* parent = nullptr);

    QStandardItemModel* gridModel() const { return m_model; }

public Q_SLOTS:
    void btnOpenFolderClick();
    void btnRefreshClick();
    void sgDblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QStringList& templates);
    void FormResize();

    QPushButton* btnOpenFolder;
    QPushButton* btnRefresh;
    QTableView* sg;
    QStandardItemModel* m_model;
};
