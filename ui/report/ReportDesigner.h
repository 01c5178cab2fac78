#pragma once

#include "core/report/ReportModel.h"

#include <QDialog>

class QLabel;
class QToolBar;

namespace report {

class DesignerCanvas;

/// The template designer, shown modally on one template file. A missing file opens an empty
/// report without a file name ("保存" then asks for one); a faulty file is named in a message and
/// opens empty too, so that it is never overwritten unasked.
class ReportDesigner : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ReportDesigner)

public:
    explicit ReportDesigner(const QString& path, QWidget* parent = nullptr);

    const Report& report() const { return m_report; }
    QString fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    DesignerCanvas* canvas() const { return m_canvas; }

public Q_SLOTS:
    bool save();
    void addText();
    void addLine();
    void addPicture();
    void deleteSelected();
    void editText(int band, int object);
    /// Closes; with unsaved changes asks first.
    void reject() override;

private:
    void addObject(ReportObject object);
    void setModified(bool modified);
    void showSelection();
    QString uniqueName(const QString& prefix) const;

    Report m_report;
    QString m_fileName;
    bool m_modified = false;
    DesignerCanvas* m_canvas;
    QLabel* m_status;
};

} // namespace report
