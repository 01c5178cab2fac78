#pragma once

#include "core/report/ReportModel.h"

#include <QDialog>

class QAction;
class QLabel;
class QStackedWidget;
class QToolBar;
class QUndoStack;

namespace report {

class BandPropertyPanel;
class DesignerCanvas;
class ObjectPropertyPanel;
class PagePropertyPanel;

/// The template designer, shown modally on one template file. Every change can be undone and
/// redone; the property panel places the selected object to 0.1 mm, and shows the selected band's
/// properties, or the page's when nothing is selected; several objects can be selected, moved and
/// aligned together, copied and pasted. The page may carry the scan of the pre-printed form, shown
/// faded behind the objects and never printed. A missing file opens an empty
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
    BandPropertyPanel* bandPanel() const { return m_bandPanel; }
    PagePropertyPanel* pagePanel() const { return m_pagePanel; }
    /// The panel shown now: the object's, the band's, the page's, or the note on a multiple selection.
    QWidget* currentPanel() const;
    QUndoStack* undoStack() const { return m_undo; }

public Q_SLOTS:
    bool save();
    void addText();
    void addLine();
    void addPicture();
    void addQrCode();
    void deleteSelected();
    void copySelected();
    void paste();
    void alignLeft();
    void alignTop();
    void showPageProperties();
    /// Puts the cursor into the property panel's text of the object.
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
    /// Takes the edited layout as one undo step named `text`, unless it could not lay a receipt
    /// out while the layout before could: then the fault is shown and nothing changes.
    void adoptEditedLayout(const Report& candidate, const QString& text);
    void applyPanelEdit(const ReportObject& object);
    void applyBandEdit(const ReportBand& band);
    void applyPageEdit(const ReportPage& page);
    int targetBand();
    void addObject(ReportObject object);
    void commitPendingEdit();
    void setModified(bool modified);
    void showSelection();

    Report m_report;
    Report m_committed; ///< the layout as the last undo step left it
    QString m_fileName;
    bool m_modified = false;
    DesignerCanvas* m_canvas;
    ObjectPropertyPanel* m_panel;
    BandPropertyPanel* m_bandPanel;
    PagePropertyPanel* m_pagePanel;
    QLabel* m_multiple; ///< the note shown while several objects are selected
    QStackedWidget* m_panels;
    QUndoStack* m_undo;
    QLabel* m_status;
    QAction* m_alignLeft = nullptr;
    QAction* m_alignTop = nullptr;
    QAction* m_copy = nullptr;
    int m_pasteCount = 0; ///< pastes since the last copy: each lands one step further
};

} // namespace report
