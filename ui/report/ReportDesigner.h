#pragma once

#include "core/report/ReportModel.h"

#include <QDialog>

class QLabel;
class QToolBar;
class QUndoStack;

namespace report {

class DesignerCanvas;
class ObjectPropertyPanel;

/// The template designer, shown modally on one template file. Every change can be undone and
/// redone; the property panel places the selected object to 0.1 mm; the page may carry the scan of
/// the pre-printed form, shown faded behind the objects and never printed. A missing file opens an empty
/// report without a file name ("保存" then asks for one); a faulty file is named in a message and
/// opens empty too, so that it is never overwritten unasked.
class ReportDesigner : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ReportDesigner)

public:
    explicit ReportDesigner(const QString& path, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    const Report& report() const { return m_report; }
    QString fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    DesignerCanvas* canvas() const { return m_canvas; }
    ObjectPropertyPanel* propertyPanel() const { return m_panel; }
    QUndoStack* undoStack() const { return m_undo; }

public Q_SLOTS:
    bool save();
    void addText();
    void addLine();
    void addPicture();
    void deleteSelected();
    void editText(int band, int object);
    void chooseBackground();
    void clearBackground();
    void zoomIn();
    void zoomOut();
    /// Closes; with unsaved changes asks first.
    void reject() override;

    /// Puts a layout in place (undo and redo do so).
    void applyLayout(const Report& layout);

private:
    /// Records the change made to the layout since the last one as a step that can be undone.
    /// Steps with the same merge key that follow each other become one.
    void commitChange(const QString& text, int mergeKey = -1);
    void applyPanelEdit(const ReportObject& object);
    void addObject(ReportObject object);
    void setModified(bool modified);
    void showSelection();
    QString uniqueName(const QString& prefix) const;

    Report m_report;
    Report m_committed; ///< the layout as the last undo step left it
    QString m_fileName;
    bool m_modified = false;
    DesignerCanvas* m_canvas;
    ObjectPropertyPanel* m_panel;
    QUndoStack* m_undo;
    QLabel* m_status;
};

} // namespace report
