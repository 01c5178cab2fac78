/*
 * Drives the template designer the way a user would and checks the outcome in the layout, the undo
 * stack and the saved file. Tests open the reference template in a ReportDesigner, act through
 * canvas clicks, drags and keys, through property-panel controls and through toolbar actions found
 * by object name, then read report(), undoStack() and the file reloaded with loadReportFile.
 * Answers to file and confirm dialogs are queued in env.dialogs before the action that asks, and
 * the questions, tips and errors it records are compared. The helpers find objects by name and
 * build the mouse and key events the tests need.
 */
#include "core/report/ReportFile.h"
#include "core/report/TextFit.h"
#include "core/settings/AppPaths.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/report/BandPropertyPanel.h"
#include "ui/report/CommitTextEdit.h"
#include "ui/report/DesignerCanvas.h"
#include "ui/report/FieldLabels.h"
#include "ui/report/ObjectPropertyPanel.h"
#include "ui/report/PagePropertyPanel.h"
#include "ui/report/ReportDesigner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

using namespace report;

namespace {

// Every test below depends on this template's named objects and on values such as its rows band's
// 8 rows per page.
const QString kReference = QStringLiteral("二等分（固定行数）");

/// Band and index of a named object.
bool locate(const Report& r, const QString& name, int* band, int* object)
{
    // Bands are scanned in order, then their objects, so with a duplicated name the first one
    // wins; the outputs are written only on a match.
    for (int b = 0; b < r.bands.size(); ++b)
        for (int o = 0; o < r.bands.at(b).objects.size(); ++o)
            if (r.bands.at(b).objects.at(o).name == name) {
                *band = b;
                *object = o;
                return true;
            }
    return false;
}

QRectF rectOf(const Report& r, const QString& name)
{
    int b = -1;
    int o = -1;
    // A missing name gives an empty rectangle, so comparisons fail instead of indexing out of
    // range.
    return locate(r, name, &b, &o) ? r.bands.at(b).objects.at(o).rect : QRectF();
}

void trigger(ReportDesigner& designer, const char* action)
{
    QAction* a = designer.findChild<QAction*>(QString::fromLatin1(action));
    // A missing action fails the test and returns from this helper before anything is triggered.
    QVERIFY2(a != nullptr, action);
    a->trigger();
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    // Screenshots are written only when RECEIPTS_SCREENSHOTS names a folder, so a plain run writes
    // no files.
    const QString folder = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + name);
}

int bandIndex(const Report& r, BandKind kind)
{
    for (int b = 0; b < r.bands.size(); ++b)
        if (r.bands.at(b).kind == kind)
            return b;
    // -1 when the layout has no band of that kind, as in an empty report.
    return -1;
}

const ReportObject& objectOf(const Report& r, const QString& name)
{
    int b = -1;
    int o = -1;
    // qFatal ends the whole run, so the reference below is never taken with an index of -1.
    if (!locate(r, name, &b, &o))
        qFatal("no object %s", qPrintable(name));
    return r.bands.at(b).objects.at(o);
}

ObjectRef refOf(const Report& r, const QString& name)
{
    ObjectRef ref;
    // locate's answer is ignored: a missing name leaves ref as ObjectRef starts out.
    locate(r, name, &ref.band, &ref.object);
    return ref;
}

/// Presses at `from`, moves to `to` with the button held and lets go there.
void dragOn(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    // The move is built by hand so that it reports the left button as held, as a real drag does;
    // one move carries the whole distance.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

/// Clicks the named objects in turn, the first one plainly and the others with the modifier.
void clickObjects(DesignerCanvas* canvas, const Report& r, const QStringList& names,
                  Qt::KeyboardModifier modifier)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each ref is looked up in r at its click; the first click, without modifier, starts a new
        // selection.
        const ObjectRef ref = refOf(r, names.at(i));
        QTest::mouseClick(canvas, Qt::LeftButton, i == 0 ? Qt::KeyboardModifiers() : modifier,
                          canvas->objectCenter(ref.band, ref.object));
    }
}

/// Types a text as the keyboard does, one key press per character (also characters without a key of their
/// own).
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Key 0 with the character as text lets characters that have no Qt::Key, such as Chinese
        // ones, reach the widget as typed input.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

template <typename T> T* panelChild(QWidget* panel, const char* name)
{
    T* child = panel->findChild<T*>(QString::fromLatin1(name));
    // A missing control ends the run rather than letting the test dereference null.
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Covers keyboard moving and resizing, the modified mark, and that a save reaches the disk and
    // a fresh designer.
    void keysMoveAndResizeTheSelectionAndSaveWritesTheFile()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QCOMPARE(designer.fileName(), path);
        QVERIFY(!designer.isModified());
        DesignerCanvas* canvas = designer.canvas();
        const QRectF before = rectOf(designer.report(), QStringLiteral("MemoReceiptNO"));
        // Counted before any edit, to show later that saving neither adds nor drops objects.
        const int objects = int(designer.report().bands.first().objects.size());

        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoReceiptNO"), &band, &object));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectCenter(band, object));
        QCOMPARE(canvas->selectedBand(), band);
        QCOMPARE(canvas->selectedObject(), object);
        saveScreenshot(designer, QStringLiteral("designer-before.png"));

        // Ctrl + arrows move by 1 mm and Shift + arrows resize by 1 mm: three Ctrl + Left and two
        // Ctrl + Down give x − 3 and y + 2, Shift + Right width + 1 and Shift + Up height − 1,
        // which is the rectangle expected below.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_Right); // without a modifier nothing moves
        const QRectF after(before.x() - 3, before.y() + 2, before.width() + 1, before.height() - 1);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), after);
        QVERIFY(designer.isModified());
        // A changed layout marks the window title with a trailing " *".
        QVERIFY(designer.windowTitle().endsWith(QStringLiteral(" *")));
        saveScreenshot(designer, QStringLiteral("designer-moved.png"));

        // Saving clears the modified flag, and the reloaded file keeps the move, the band's object
        // count and the rows band's 8 rows per page.
        trigger(designer, "actSave");
        QVERIFY(!designer.isModified());
        const ReportLoadResult reopened = loadReportFile(path);
        QVERIFY2(reopened.ok(), qPrintable(reopened.error));
        QCOMPARE(rectOf(reopened.report, QStringLiteral("MemoReceiptNO")), after);
        QCOMPARE(reopened.report.bands.first().objects.size(), objects);
        QCOMPARE(reopened.report.band(BandKind::MasterData)->rowsPerPage, 8);

        // A second designer on the same file shows the saved place, so the rectangle really
        // reached the disk.
        ReportDesigner again(path);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(locate(again.report(), QStringLiteral("MemoReceiptNO"), &band, &object));
        again.canvas()->select(band, object);
        saveScreenshot(again, QStringLiteral("designer-reopened.png"));
        QCOMPARE(rectOf(again.report(), QStringLiteral("MemoReceiptNO")), after);
    }

    // A mouse drag moves the object by the dragged distance in millimetres and marks the layout
    // modified.
    void mouseDragsTheObject()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoPayUnit"), &band, &object));
        const QRectF before = rectOf(designer.report(), QStringLiteral("MemoPayUnit"));
        const QPoint start = canvas->objectCenter(band, object);
        // The end lies 10 mm right and 2.5 mm up, rounded to whole pixels; the object is still
        // expected to land exactly 10 and −2.5 mm away.
        const QPoint end =
            start + QPoint(qRound(10 * canvas->pixelsPerMm()), qRound(-2.5 * canvas->pixelsPerMm()));
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, end, canvas->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoPayUnit")), before.translated(10, -2.5));
        QVERIFY(designer.isModified());
    }

    /// A click that shakes a pixel or two is no drag: nothing moves and nothing changes.
    void clickWithoutDragMovesNothing()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoPayUnit"), &band, &object));
        const QRectF before = rectOf(designer.report(), QStringLiteral("MemoPayUnit"));
        const QPoint start = canvas->objectCenter(band, object);
        // A one-pixel move while pressed must neither move nor deselect the object, nor mark the
        // layout modified.
        const QPoint shaken = start + QPoint(1, 1);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, shaken, canvas->mapToGlobal(shaken), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, shaken);
        QCOMPARE(canvas->selectedObject(), object);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoPayUnit")), before);
        QVERIFY(!designer.isModified());
        // An empty undo stack shows the shaken click recorded no step, not even an empty one.
        QCOMPARE(designer.undoStack()->count(), 0);
    }

    /// The property panel places to 0.1 mm; Alt + arrows move by 0.1 mm.
    void numericEntryPlacesToATenth()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoReceiptNO"), &band, &object));
        // The designer is never shown here; selection and panel edits work on the hidden window.
        designer.canvas()->select(band, object);
        const QRectF before = rectOf(designer.report(), QStringLiteral("MemoReceiptNO"));
        ObjectPropertyPanel* panel = designer.propertyPanel();
        QVERIFY(panel->isEnabled());
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtLeft"))->setValue(137.3);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtTop"))->setValue(8.7);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtWidth"))->setValue(52.4);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtHeight"))->setValue(6.1);
        // Each spin box reaches the object at once, without leaving the box.
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), QRectF(137.3, 8.7, 52.4, 6.1));
        // Each change in the panel is its own step: one undo takes back the last one only.
        QCOMPARE(designer.undoStack()->count(), 4);
        // Undoing only the last edit restores the old height while left, top and width keep their
        // new values.
        trigger(designer, "actUndo");
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")),
                 QRectF(137.3, 8.7, 52.4, before.height()));
        trigger(designer, "actRedo");
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), QRectF(137.3, 8.7, 52.4, 6.1));

        DesignerCanvas* canvas = designer.canvas();
        // Alt + arrows step by 0.1 mm: 137.3 + 3 × 0.1 = 137.6 and 8.7 − 0.1 = 8.6, and the
        // panel's left box follows to 137.6.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(canvas, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), QRectF(137.6, 8.6, 52.4, 6.1));
        QCOMPARE(panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtLeft"))->value(), 137.6);

        // The nudged place survives saving exactly to the tenth.
        trigger(designer, "actSave");
        QCOMPARE(rectOf(loadReportFile(path).report, QStringLiteral("MemoReceiptNO")),
                 QRectF(137.6, 8.6, 52.4, 6.1));
    }

    /// A QR code is added, placed and sized like every object, and kept in the file.
    void qrCodeIsAddedPlacedAndSaved()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        // The new QR code is selected, 20 × 20 mm and bound to the SignedCode field, and its text
        // stays editable in the panel.
        trigger(designer, "actAddQrCode");
        DesignerCanvas* canvas = designer.canvas();
        const ReportObject& added =
            designer.report().bands.at(canvas->selectedBand()).objects.at(canvas->selectedObject());
        QCOMPARE(added.kind, ObjectKind::QrCode);
        QCOMPARE(added.rect.size(), QSizeF(20, 20));
        QCOMPARE(added.text, QStringLiteral("[frxDsMain.\"SignedCode\"]"));
        const QString name = added.name;
        ObjectPropertyPanel* panel = designer.propertyPanel();
        QVERIFY(panel->findChild<CommitTextEdit*>(QStringLiteral("edtText"))->isEnabled());
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtLeft"))->setValue(170.5);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtWidth"))->setValue(24);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtHeight"))->setValue(24);
        // Alt + Down adds 0.1 mm to the top, so the expected 1.1 means the code was placed at a
        // top of 1.0 mm.
        QTest::keyClick(canvas, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(rectOf(designer.report(), name), QRectF(170.5, 1.1, 24, 24));

        trigger(designer, "actSave");
        Report saved = loadReportFile(path).report;
        QVERIFY(saved.findObject(name) != nullptr);
        QCOMPARE(saved.findObject(name)->kind, ObjectKind::QrCode);
        QCOMPARE(saved.findObject(name)->rect, QRectF(170.5, 1.1, 24, 24));
        // Adding, editing and saving show no message at all.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// Every change can be undone back to the file as it was, and redone to where it was.
    void undoAndRedoRoundTrip()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        // The change list mixes a move, a resize, a committed text, an added line and a delete,
        // each a different kind of step.
        const QByteArray original = reportToXml(designer.report());
        DesignerCanvas* canvas = designer.canvas();
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoPayUnit"), &band, &object));
        canvas->select(band, object);
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        auto* text = designer.propertyPanel()->findChild<CommitTextEdit*>(QStringLiteral("edtText"));
        text->setPlainText(QStringLiteral("交款人：[frxDsMain.\"PayUnit\"]"));
        // Ctrl + Return hands the panel's text to the object, making it a step.
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        trigger(designer, "actAddLine");
        trigger(designer, "actDelete");
        const QByteArray changed = reportToXml(designer.report());
        QVERIFY(changed != original);
        QVERIFY(designer.isModified());

        // Undoing everything must give the same XML byte for byte and clear the modified flag;
        // redoing everything sets it again.
        while (designer.undoStack()->canUndo())
            trigger(designer, "actUndo");
        QCOMPARE(reportToXml(designer.report()), original);
        QVERIFY(!designer.isModified());
        while (designer.undoStack()->canRedo())
            trigger(designer, "actRedo");
        QCOMPARE(reportToXml(designer.report()), changed);
        QVERIFY(designer.isModified());
    }

    /// The scan of the pre-printed form stays with the template and shows behind the objects.
    void backgroundIsKeptInTheTemplate()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        const QString scan = env.dataFolder() + QStringLiteral("/表单.png");
        // Only the image's size is checked later; the drawing gives the screenshots a form to
        // show.
        QImage form(872, 520, QImage::Format_RGB32);
        form.fill(QColor(0xf4, 0xe0, 0xe0));
        {
            // The painter is scoped so that it ends before the image is saved.
            QPainter painter(&form);
            painter.setPen(QPen(QColor(0xc0, 0x30, 0x30), 3));
            painter.drawRect(20, 100, 760, 300);
            for (int y = 170; y < 400; y += 28)
                painter.drawLine(20, y, 780, y);
            painter.setFont(QFont(kDefaultFontFamily, 28));
            painter.drawText(QRect(0, 20, 872, 60), Qt::AlignCenter, QStringLiteral("收 款 收 据"));
        }
        QVERIFY(form.save(scan));
        ReportDesigner designer(path);
        designer.resize(1400, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // The answer is queued before the action that asks for a file.
        env.dialogs.fileAnswers.enqueue(scan);
        trigger(designer, "actBackground");
        // The page holds the scan at its own pixel size.
        QCOMPARE(designer.report().page.background.size(), form.size());
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoPayUnit"), &band, &object));
        designer.canvas()->select(band, object);
        saveScreenshot(designer, QStringLiteral("print-designer.png"));
        // Three digit boxes of the rows framed together, then the rows' band with its panel.
        const int rows = bandIndex(designer.report(), BandKind::MasterData);
        // The frame starts 1.5 mm above the rows band's top and ends 3 mm into it, across three
        // digit boxes.
        dragOn(designer.canvas(), designer.canvas()->bandPoint(rows, {121.5, -1.5}),
               designer.canvas()->bandPoint(rows, {133.5, 3}));
        QCOMPARE(designer.canvas()->selection().size(), 3);
        saveScreenshot(designer, QStringLiteral("print-designer-multi.png"));
        // Object −1 selects the band itself, for the band panel's screenshot.
        designer.canvas()->select(rows, -1);
        saveScreenshot(designer, QStringLiteral("print-designer-band.png"));
        trigger(designer, "actSave");
        QCOMPARE(loadReportFile(path).report.page.background.size(), form.size());
        // Undo still works after saving: it takes the background away again.
        trigger(designer, "actUndo");
        QVERIFY(designer.report().page.background.isNull());
    }

    // Closing with reject() asks only when something is unsaved, and a no keeps the designer open.
    void closingAsksBeforeLosingChanges()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // The file's bytes before anything happens, to prove later that closing without saving
        // wrote nothing.
        const QByteArray original = [&] {
            QFile f(AppPaths::templateFile(kReference));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        // Unchanged: closes without a question.
        designer.reject();
        QVERIFY(env.dialogs.confirmations.isEmpty());
        QVERIFY(!designer.isVisible());

        designer.show();
        // Adding a text makes the layout modified; the first answer declines closing, so the
        // window stays, and the second confirms.
        trigger(designer, "actAddText");
        env.dialogs.confirmAnswers.enqueue(false);
        designer.reject();
        QCOMPARE(env.dialogs.confirmations,
                 QStringList{QStringLiteral("模板已修改，尚未保存。确定不保存就关闭吗？")});
        QVERIFY(designer.isVisible());
        env.dialogs.confirmAnswers.enqueue(true);
        designer.reject();
        QVERIFY(!designer.isVisible());

        QFile f(AppPaths::templateFile(kReference));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The template on disk is byte for byte what it was before.
        QCOMPARE(f.readAll(), original);
    }

    // Adds a text, a line and a picture through the toolbar, edits the text in the panel and
    // deletes the picture, then checks the saved file.
    void addEditAndDeleteObjects()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();

        trigger(designer, "actAddText");
        // The added text becomes the selection, so its band and index are read from the canvas.
        const int band = canvas->selectedBand();
        const int text = canvas->selectedObject();
        QCOMPARE(designer.report().bands.at(band).objects.at(text).kind, ObjectKind::Text);
        const QString textName = designer.report().bands.at(band).objects.at(text).name;

        // Double-click puts the cursor into the panel's text; the panel's values go into the object.
        const QPoint at = canvas->objectCenter(band, text);
        // The first click selects; the double-click focuses the panel's text with the default text
        // selected, so typing replaces it.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
        ObjectPropertyPanel* panel = designer.propertyPanel();
        auto* edit = panel->findChild<CommitTextEdit*>(QStringLiteral("edtText"));
        QCOMPARE(designer.focusWidget(), edit);
        QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("文本"));
        // typeText sends the Chinese characters as key presses, insertPlainText adds the field
        // reference, and Ctrl + Return commits both.
        typeText(edit, QStringLiteral("经手人："));
        edit->insertPlainText(QStringLiteral("[frxDsMain.\"Payee\"]"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
        panel->findChild<QCheckBox*>(QStringLiteral("chkBold"))->setChecked(true);
        auto* hAlign = panel->findChild<QComboBox*>(QStringLiteral("cbHAlign"));
        // setCurrentIndex alone emits no activated, so the test emits it as a user's pick would.
        hAlign->setCurrentIndex(2);
        Q_EMIT hAlign->activated(2);
        const ReportObject& edited = designer.report().bands.at(band).objects.at(text);
        QCOMPARE(edited.text, QStringLiteral("经手人：[frxDsMain.\"Payee\"]"));
        QVERIFY(edited.bold);
        QCOMPARE(edited.hAlign, HAlign::Right);

        trigger(designer, "actAddLine");
        // The line goes into the same band, appended last.
        QCOMPARE(designer.report().bands.at(band).objects.last().kind, ObjectKind::Line);
        env.dialogs.fileAnswers.enqueue(QString()); // no picture file: an empty frame
        trigger(designer, "actAddPicture");
        QCOMPARE(designer.report().bands.at(band).objects.last().kind, ObjectKind::Picture);
        const QString pictureName = designer.report().bands.at(band).objects.last().name;
        trigger(designer, "actDelete"); // the new picture is selected
        QCOMPARE(designer.report().bands.at(band).objects.last().kind, ObjectKind::Line);

        // The saved file has the edited text and no trace of the deleted picture, and no message
        // appeared.
        trigger(designer, "actSave");
        Report saved = loadReportFile(path).report;
        QVERIFY(saved.findObject(textName) != nullptr);
        QCOMPARE(saved.findObject(textName)->text, QStringLiteral("经手人：[frxDsMain.\"Payee\"]"));
        QVERIFY(saved.findObject(pictureName) == nullptr);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// Without a mouse: Tab selects object after object, Enter edits a text, Delete removes the selection.
    void keyboardAloneSelectsEditsAndDeletes()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        canvas->setFocus();
        // From no selection Tab picks band 0, object 0; Tab and Shift + Tab step one object, and
        // Shift + Tab on the first wraps to the last object of the last band while the focus stays
        // on the canvas.
        QTest::keyClick(canvas, Qt::Key_Tab);
        QCOMPARE(canvas->selectedBand(), 0);
        QCOMPARE(canvas->selectedObject(), 0);
        QTest::keyClick(canvas, Qt::Key_Tab);
        QCOMPARE(canvas->selectedObject(), 1);
        QTest::keyClick(canvas, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(canvas->selectedObject(), 0);
        QTest::keyClick(canvas, Qt::Key_Backtab, Qt::ShiftModifier); // wraps to the last object
        QCOMPARE(canvas->selectedBand(), int(designer.report().bands.size() - 1));
        QCOMPARE(canvas->selectedObject(), int(designer.report().bands.last().objects.size() - 1));
        QVERIFY(canvas->hasFocus());

        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoCaption"), &band, &object));
        canvas->select(band, object);
        // Return on a selected text object focuses the panel's text; Tab out of it commits the
        // typed text to the object.
        QTest::keyClick(canvas, Qt::Key_Return);
        auto* edit = designer.propertyPanel()->findChild<CommitTextEdit*>(QStringLiteral("edtText"));
        QCOMPARE(designer.focusWidget(), edit);
        typeText(edit, QStringLiteral("收 据"));
        QTest::keyClick(edit, Qt::Key_Tab); // leaving the text hands it over
        QVERIFY(!edit->hasFocus());
        QCOMPARE(designer.report().bands.at(band).objects.at(object).text, QStringLiteral("收 据"));

        const qsizetype before = designer.report().bands.at(band).objects.size();
        canvas->setFocus();
        designer.activateWindow(); // Delete is the shortcut of 删除 in the designer's window
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        // The one Delete removes only the selected caption and marks the layout modified.
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(designer.report().bands.at(band).objects.size(), before - 1);
        QVERIFY(!locate(designer.report(), QStringLiteral("MemoCaption"), &band, &object));
        QVERIFY(designer.isModified());
    }

    /// The panel keeps a font this system lacks unless another one is picked.
    void panelKeepsTheFontUnlessChanged()
    {
        // No designer and no environment: the panel alone, with a family that is not installed.
        ReportObject o;
        o.name = QStringLiteral("Memo1");
        o.fontFamily = QStringLiteral("不存在的字体 XYZ");
        ObjectPropertyPanel panel;
        QList<ReportObject> emitted;
        connect(&panel, &ObjectPropertyPanel::edited, &panel,
                [&emitted](const ReportObject& edited) { emitted.append(edited); });
        panel.showObject(&o);
        // Changing only the size emits one edit carrying the original family; the count of 1 also
        // shows that showObject emitted nothing.
        panel.findChild<QDoubleSpinBox*>(QStringLiteral("edtFontSize"))->setValue(12);
        QCOMPARE(emitted.size(), 1);
        QCOMPARE(emitted.last().fontFamily, o.fontFamily);
        QCOMPARE(emitted.last().fontSize, 12.0);

        auto* font = panel.findChild<QFontComboBox*>(QStringLiteral("cbFont"));
        // Picking a font, by setting it and emitting activated, emits a second edit with the new
        // family.
        font->setCurrentFont(QFont(kDefaultFontFamily));
        Q_EMIT font->activated(font->currentIndex());
        QCOMPARE(emitted.size(), 2);
        QCOMPARE(emitted.last().fontFamily, font->currentFont().family());
        QVERIFY(emitted.last().fontFamily != o.fontFamily);
    }

    /// Objects chosen with Ctrl or Shift + click, or framed on a band, align to the first-selected
    /// one (framed ones: the leftmost) in one step that can be undone and redone.
    void selectionAlignsToItsFirstObject_data()
    {
        // The expected rectangles give the objects' places: MemoCaption at x 50, y 9, MemoPayUnit
        // at x 5, y 16 and MemoDate at x 120, y 16. Aligning left sets each x to the leader's 50
        // and keeps y and size; aligning top sets each y to 9. With MemoDate first, MemoCaption
        // moves to x 120. Framed, MemoPayUnit at x 5 is the leftmost and leads.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QRectF>>("expected");
        const QStringList clicked{QStringLiteral("MemoCaption"), QStringLiteral("MemoPayUnit"),
                                  QStringLiteral("MemoDate")};
        QTest::newRow("Ctrl + click, left")
            << "ctrl"
            << "actAlignLeft" << clicked << QList<QRectF>{{50, 9, 108, 7}, {50, 16, 115, 7}, {50, 16, 70, 7}};
        QTest::newRow("Shift + click, top")
            << "shift"
            << "actAlignTop" << clicked << QList<QRectF>{{50, 9, 108, 7}, {5, 9, 115, 7}, {120, 9, 70, 7}};
        const QStringList reversed{QStringLiteral("MemoDate"), QStringLiteral("MemoCaption")};
        QTest::newRow("first-selected leads, not the leftmost")
            << "ctrl"
            << "actAlignLeft" << reversed << QList<QRectF>{{120, 16, 70, 7}, {120, 9, 108, 7}};
        QTest::newRow("framed: the leftmost leads")
            << "frame"
            << "actAlignLeft" << QStringList{QStringLiteral("MemoPayUnit"), QStringLiteral("MemoDate")}
            << QList<QRectF>{{5, 16, 115, 7}, {5, 16, 70, 7}};
    }

    void selectionAlignsToItsFirstObject()
    {
        QFETCH(QString, how);
        QFETCH(QString, action);
        QFETCH(QStringList, names);
        QFETCH(QList<QRectF>, expected);
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        // The void mark is deleted and the undo stack cleared first, so the baseline XML and the
        // count of one step refer to the alignment alone.
        if (how == QLatin1String("frame")) {
            // The void mark lies across the whole title band; this frame is about the field row.
            canvas->setSelection({refOf(designer.report(), QStringLiteral("MemoVoid"))});
            trigger(designer, "actDelete");
            designer.undoStack()->clear();
        }
        const QByteArray original = reportToXml(designer.report());
        if (how == QLatin1String("frame")) {
            // From an empty spot of the title band across the row of 交款单位 and the date.
            const int title = refOf(designer.report(), QStringLiteral("MemoPayUnit")).band;
            // The frame from (1, 24) to (130, 22) mm in the title band catches MemoPayUnit and
            // MemoDate, in that order, and not the caption above.
            dragOn(canvas, canvas->bandPoint(title, {1, 24}), canvas->bandPoint(title, {130, 22}));
        } else {
            clickObjects(canvas, designer.report(), names,
                         how == QLatin1String("ctrl") ? Qt::ControlModifier : Qt::ShiftModifier);
        }
        ObjectRefs selected;
        for (const QString& name : names)
            selected.append(refOf(designer.report(), name));
        // The selection keeps the order of selecting, which decides the leader.
        QCOMPARE(canvas->selection(), selected);
        // Several selected objects show the note instead of a property panel.
        QCOMPARE(designer.currentPanel()->objectName(), QStringLiteral("lblMultipleSelection"));
        const QRectF untouched = rectOf(designer.report(), QStringLiteral("MemoReceiptNO"));

        trigger(designer, qPrintable(action));
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(rectOf(designer.report(), names.at(i)), expected.at(i));
        // An object outside the selection stays where it was.
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), untouched);
        QCOMPARE(designer.undoStack()->count(), 1);
        const QByteArray aligned = reportToXml(designer.report());
        trigger(designer, "actUndo");
        QCOMPARE(reportToXml(designer.report()), original);
        trigger(designer, "actRedo");
        QCOMPARE(reportToXml(designer.report()), aligned);
    }

    /// A selection moves as one: by the mouse, by Alt + arrows, and a plain click narrows it.
    void selectionMovesTogether()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        const QStringList names{QStringLiteral("MemoPayUnit"), QStringLiteral("MemoDate")};
        const QRectF payUnit = rectOf(designer.report(), names.at(0));
        const QRectF date = rectOf(designer.report(), names.at(1));
        clickObjects(canvas, designer.report(), names, Qt::ControlModifier);
        QCOMPARE(canvas->selection().size(), 2);

        const ObjectRef grip = refOf(designer.report(), names.at(1));
        const QPoint start = canvas->objectCenter(grip.band, grip.object);
        // Dragging the second object carries the first along by the same 10 and −2.5 mm.
        dragOn(canvas, start,
               start + QPoint(qRound(10 * canvas->pixelsPerMm()), qRound(-2.5 * canvas->pixelsPerMm())));
        QCOMPARE(rectOf(designer.report(), names.at(0)), payUnit.translated(10, -2.5));
        QCOMPARE(rectOf(designer.report(), names.at(1)), date.translated(10, -2.5));
        QCOMPARE(canvas->selection().size(), 2); // a drag keeps the selection
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Left, Qt::AltModifier);
        // Three Alt + Left take 0.3 mm off, 10 − 0.3 = 9.7; the 4 steps are the drag and three
        // nudges, the clicks adding none.
        QCOMPARE(rectOf(designer.report(), names.at(0)), payUnit.translated(9.7, -2.5));
        QCOMPARE(rectOf(designer.report(), names.at(1)), date.translated(9.7, -2.5));
        QCOMPARE(designer.undoStack()->count(), 4);

        // Ctrl + click takes one out again; a plain click on a selected one selects it alone.
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier,
                          canvas->objectCenter(grip.band, grip.object));
        // Ctrl + click on the selected MemoDate takes it out, leaving MemoPayUnit alone.
        QCOMPARE(canvas->selection(), ObjectRefs{refOf(designer.report(), names.at(0))});
        // Shift + click selects both again before the plain click narrows to one, whose object
        // panel returns.
        clickObjects(canvas, designer.report(), names, Qt::ShiftModifier);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectCenter(grip.band, grip.object));
        QCOMPARE(canvas->selection(), ObjectRefs{grip});
        QCOMPARE(designer.currentPanel(), designer.propertyPanel());

        // Deleting takes the whole selection away in one step.
        int band = -1;
        int object = -1;
        const qsizetype count = designer.report().bands.at(grip.band).objects.size();
        clickObjects(canvas, designer.report(), names, Qt::ControlModifier);
        trigger(designer, "actDelete");
        QCOMPARE(designer.report().bands.at(grip.band).objects.size(), count - 2);
        QVERIFY(!locate(designer.report(), names.at(0), &band, &object));
        QVERIFY(!locate(designer.report(), names.at(1), &band, &object));
        trigger(designer, "actUndo");
        // Undo restores both deleted objects at their last place, 9.7 mm right and 2.5 mm up.
        QCOMPARE(rectOf(designer.report(), names.at(1)), date.translated(9.7, -2.5));
    }

    /// Copies land a step further right and down, selected, in the band of the selection, as one
    /// step; they survive saving, and undo takes them away again.
    void copyAndPasteRoundTrip()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        const QStringList names{QStringLiteral("MemoPayUnit"), QStringLiteral("MemoDate")};
        clickObjects(canvas, designer.report(), names, Qt::ControlModifier);
        const int title = canvas->selectedBand();
        const qsizetype count = designer.report().bands.at(title).objects.size();
        const QByteArray original = reportToXml(designer.report());
        canvas->setFocus();
        // The window must be active for the Ctrl + C and Ctrl + V shortcuts to reach the designer.
        designer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);

        const QList<ReportObject>& objects = designer.report().bands.at(title).objects;
        QCOMPARE(objects.size(), count + 2);
        // Copies are appended at the band's end, at count and count + 1, selected, 2 mm right and
        // down, with new names distinct from each other.
        QCOMPARE(canvas->selection(), (ObjectRefs{{title, int(count)}, {title, int(count + 1)}}));
        QStringList pastedNames;
        for (int i = 0; i < 2; ++i) {
            const ReportObject& source = objectOf(designer.report(), names.at(i));
            const ReportObject& copy = objects.at(count + i);
            QCOMPARE(copy.rect, source.rect.translated(2, 2));
            QCOMPARE(copy.text, source.text);
            QVERIFY(copy.name != source.name);
            pastedNames.append(copy.name);
        }
        QVERIFY(pastedNames.at(0) != pastedNames.at(1));
        // Copying adds no step; pasting two objects adds one.
        QCOMPARE(designer.undoStack()->count(), 1);
        trigger(designer, "actUndo");
        QCOMPARE(reportToXml(designer.report()), original);
        trigger(designer, "actRedo");
        QCOMPARE(designer.report().bands.at(title).objects.size(), count + 2);

        // With a band selected the copies go there; a second paste lands one step further.
        const int rows = bandIndex(designer.report(), BandKind::MasterData);
        canvas->select(rows, -1);
        // Selecting the band sends the paste there; as the second paste since the copy it lands 4
        // mm away from the last copied object, MemoDate.
        trigger(designer, "actPaste");
        const QList<ReportObject>& rowObjects = designer.report().bands.at(rows).objects;
        QCOMPARE(rowObjects.last().rect, rectOf(designer.report(), names.at(1)).translated(4, 4));
        QCOMPARE(canvas->selectedBand(), rows);

        trigger(designer, "actSave");
        const Report saved = loadReportFile(path).report;
        // Both pastes survive saving.
        QCOMPARE(saved.bands.at(title).objects.size(), count + 2);
        QCOMPARE(saved.bands.at(rows).objects.last().rect, rowObjects.last().rect);
    }

    /// The band panel edits height, rows per page, filling, keeping together and repeating; each
    /// band's edits are one step, and they are kept in the file.
    void bandPropertiesAreUndoneAndSaved()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        const QByteArray original = reportToXml(designer.report());
        const Report& r = designer.report();
        const int rows = bandIndex(r, BandKind::MasterData);
        const int footer = bandIndex(r, BandKind::Footer);
        const int title = bandIndex(r, BandKind::ReportTitle);
        BandPropertyPanel* panel = designer.bandPanel();

        // A click on an empty spot of the rows' band selects the band.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->bandPoint(rows, {1, 3.5}));
        QCOMPARE(canvas->selectedBand(), rows);
        QCOMPARE(canvas->selectedObject(), -1);
        QCOMPARE(designer.currentPanel(), panel);
        // Keeping together and repeating are disabled for the rows band.
        QVERIFY(!panelChild<QCheckBox>(panel, "chkKeepTogether")->isEnabled());
        QVERIFY(!panelChild<QCheckBox>(panel, "chkRepeatOnEveryPage")->isEnabled());
        panelChild<QDoubleSpinBox>(panel, "edtBandHeight")->setValue(8.3);
        panelChild<QSpinBox>(panel, "edtRowsPerPage")->setValue(6);
        panelChild<QCheckBox>(panel, "chkFillEmptyRows")->setChecked(false);
        QCOMPARE(designer.undoStack()->count(), 3); // one step per change

        canvas->select(footer, -1);
        // The footer's panel disables rows per page; the title band starts with repeating on.
        QVERIFY(!panelChild<QSpinBox>(panel, "edtRowsPerPage")->isEnabled());
        panelChild<QCheckBox>(panel, "chkKeepTogether")->setChecked(true);
        canvas->select(title, -1);
        QVERIFY(panelChild<QCheckBox>(panel, "chkRepeatOnEveryPage")->isChecked());
        panelChild<QCheckBox>(panel, "chkRepeatOnEveryPage")->setChecked(false);
        QCOMPARE(designer.undoStack()->count(), 5);
        const QByteArray changed = reportToXml(r);

        trigger(designer, "actSave");
        const Report saved = loadReportFile(path).report;
        // The file keeps each band's edits: height, rows, filling, keeping together and repeating.
        QCOMPARE(saved.bands.at(rows).height, 8.3);
        QCOMPARE(saved.bands.at(rows).rowsPerPage, 6);
        QVERIFY(!saved.bands.at(rows).fillEmptyRows);
        QVERIFY(saved.bands.at(footer).keepTogether);
        QVERIFY(!saved.bands.at(title).repeatOnEveryPage);

        trigger(designer, "actUndo");
        QVERIFY(designer.report().bands.at(title).repeatOnEveryPage);
        QVERIFY(panelChild<QCheckBox>(panel, "chkRepeatOnEveryPage")->isChecked()); // the panel follows
        // Undoing all five steps gives the original XML and redoing them the changed one.
        while (designer.undoStack()->canUndo())
            trigger(designer, "actUndo");
        QCOMPARE(reportToXml(designer.report()), original);
        while (designer.undoStack()->canRedo())
            trigger(designer, "actRedo");
        QCOMPARE(reportToXml(designer.report()), changed);
    }

    /// A click on a band's caption strip selects the band; rows per page that no longer fit the page
    /// are refused with a message and change nothing.
    void bandCaptionSelectsAndRowsMustFit()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();
        const int rows = bandIndex(designer.report(), BandKind::MasterData);
        const int footer = bandIndex(designer.report(), BandKind::Footer);
        // A point half the band gap above a band lies on its caption strip; clicking it selects
        // the band with no object.
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          canvas->bandPoint(footer, {20, -DesignerCanvas::kBandGap / 2}));
        QCOMPARE(canvas->selectedBand(), footer);
        QCOMPARE(canvas->selectedObject(), -1);
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          canvas->bandPoint(rows, {20, -DesignerCanvas::kBandGap / 2}));
        QCOMPARE(canvas->selectedBand(), rows);
        QCOMPARE(designer.currentPanel(), designer.bandPanel());

        const int before = designer.report().bands.at(rows).rowsPerPage;
        // Thirty rows are refused with a tip naming the number, and both the band and the spin box
        // keep the old value, with no undo step.
        panelChild<QSpinBox>(designer.bandPanel(), "edtRowsPerPage")->setValue(30);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 1);
        QVERIFY2(env.dialogs.texts(Dialogs::Kind::Tip).first().contains(QStringLiteral("每页行数 30")),
                 qPrintable(env.dialogs.texts(Dialogs::Kind::Tip).first()));
        QCOMPARE(designer.report().bands.at(rows).rowsPerPage, before);
        QCOMPARE(panelChild<QSpinBox>(designer.bandPanel(), "edtRowsPerPage")->value(), before);
        QCOMPARE(designer.undoStack()->count(), 0);
        // A row made so high that the rows per page no longer fit is refused as well.
        panelChild<QDoubleSpinBox>(designer.bandPanel(), "edtBandHeight")->setValue(12);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 2);
        QCOMPARE(designer.undoStack()->count(), 0);
    }

    /// Return in a margin box enters the number; it opens no file dialog.
    void returnInAMarginBoxOpensNoDialog()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // The check is that Return only enters the value: no file request is recorded, the margin
        // is 7.5 in one step, and the window is still open.
        trigger(designer, "actPageProperties");
        auto* margin = panelChild<QDoubleSpinBox>(designer.pagePanel(), "edtMarginLeft");
        margin->setFocus();
        margin->selectAll();
        QTest::keyClicks(margin, QStringLiteral("7.5"));
        QTest::keyClick(margin, Qt::Key_Return);
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        QCOMPARE(designer.report().page.leftMargin, 7.5);
        QCOMPARE(designer.undoStack()->count(), 1);
        QVERIFY(designer.isVisible());
    }

    /// With nothing selected the page panel edits paper, orientation, margins and the background;
    /// margins that leave no room are refused and nothing changes.
    void pagePropertiesAreUndoneAndSaved()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        const QString scan = env.dataFolder() + QStringLiteral("/表单.png");
        QImage form(400, 240, QImage::Format_RGB32);
        form.fill(Qt::yellow);
        QVERIFY(form.save(scan));
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        const QByteArray original = reportToXml(designer.report());
        trigger(designer, "actPageProperties");
        PagePropertyPanel* panel = designer.pagePanel();
        QCOMPARE(designer.currentPanel(), panel);
        // The reference page starts as a custom paper in landscape.
        QCOMPARE(panelChild<QComboBox>(panel, "cbPaperSize")->currentText(), QStringLiteral("自定义"));
        QCOMPARE(panelChild<QComboBox>(panel, "cbOrientation")->currentText(), QStringLiteral("横向"));

        panelChild<QDoubleSpinBox>(panel, "edtMarginLeft")->setValue(12.3);
        panelChild<QDoubleSpinBox>(panel, "edtMarginTop")->setValue(7.6);
        QCOMPARE(designer.undoStack()->count(), 2);
        auto* paper = panelChild<QComboBox>(panel, "cbPaperSize");
        paper->setCurrentIndex(1); // A5, landscape as the page was
        Q_EMIT paper->activated(1);
        QCOMPARE(designer.report().page.width, 210.0);
        QCOMPARE(designer.report().page.height, 148.0);
        auto* orientation = panelChild<QComboBox>(panel, "cbOrientation");
        // Portrait swaps the sides of A5 to 148 × 210 mm.
        orientation->setCurrentIndex(0);
        Q_EMIT orientation->activated(0);
        QCOMPARE(designer.report().page.width, 148.0);
        QCOMPARE(designer.report().page.height, 210.0);

        // Margins wider than the paper: a message, and the page stays as it was.
        panelChild<QDoubleSpinBox>(panel, "edtMarginRight")->setValue(140);
        // With the left margin at 12.3, a right margin of 140 needs 152.3 mm on a 148 mm page; the
        // tip comes, and both page and box keep 5.0.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Tip).first().contains(QStringLiteral("边距")));
        QCOMPARE(designer.report().page.rightMargin, 5.0);
        QCOMPARE(panelChild<QDoubleSpinBox>(panel, "edtMarginRight")->value(), 5.0);

        env.dialogs.fileAnswers.enqueue(scan);
        // The button's file request takes the queued scan, and the label gives its size in pixels.
        panelChild<QPushButton>(panel, "btnChooseBackground")->click();
        QCOMPARE(designer.report().page.background.size(), form.size());
        QCOMPARE(panelChild<QLabel>(panel, "lblBackground")->text(), QStringLiteral("400 × 240 像素"));
        // The steps up to here are counted so that redoing exactly that many stops before the
        // later clearing.
        const int steps = designer.undoStack()->count();
        const QByteArray changed = reportToXml(designer.report());

        trigger(designer, "actSave");
        const Report saved = loadReportFile(path).report;
        QCOMPARE(saved.page.leftMargin, 12.3);
        QCOMPARE(saved.page.topMargin, 7.6);
        QCOMPARE(saved.page.width, 148.0);
        QCOMPARE(saved.page.height, 210.0);
        QCOMPARE(saved.page.background.size(), form.size());

        panelChild<QPushButton>(panel, "btnClearBackground")->click();
        QVERIFY(designer.report().page.background.isNull());
        // Clearing the background is one more step; undoing all restores the original and the
        // margin box shows 5.0 again.
        QCOMPARE(designer.undoStack()->count(), steps + 1);
        while (designer.undoStack()->canUndo())
            trigger(designer, "actUndo");
        QCOMPARE(reportToXml(designer.report()), original);
        QCOMPARE(panelChild<QDoubleSpinBox>(panel, "edtMarginLeft")->value(), 5.0);
        for (int i = 0; i < steps; ++i)
            trigger(designer, "actRedo");
        // Redo stops before the clearing, so the layout matches the state that was saved.
        QCOMPARE(reportToXml(designer.report()), changed);
    }

    /// Digit boxes and narrow columns show a short label of their field, small enough for the box;
    /// texts that fit show as they are; the tooltip holds the whole text.
    void fieldsShowReadableLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        // Digit boxes and the narrow unit column get short labels; texts that fit or hold no field
        // keep their text.
        QTest::newRow("hundredths box") << "MemoMoney1"
                                        << "分";
        QTest::newRow("millions box") << "MemoMoney9"
                                      << "百";
        QTest::newRow("unit column") << "MemoProUnit"
                                     << "单位";
        QTest::newRow("fits: unchanged") << "MemoPayUnit"
                                         << "交款单位：[frxDsMain.\"PayUnit\"]";
        QTest::newRow("no field: unchanged") << "MemoCaption"
                                             << "收 款 收 据";
    }

    void fieldsShowReadableLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        TestEnvironment env;
        Report r = loadReportFile(AppPaths::templateFile(kReference)).report;
        const ReportObject* object = r.findObject(name);
        QVERIFY(object != nullptr);
        // The design view changes only the text: the label must fit the unchanged rectangle, and
        // the tooltip keeps the full text, for MemoMoney9 with the place named.
        const ReportObject shown = FieldLabels::designView(*object);
        QCOMPARE(shown.text, label);
        QVERIFY(fitText(shown).fits);
        QCOMPARE(shown.rect, object->rect);
        QVERIFY(FieldLabels::toolTip(*object).contains(object->text));
        if (name == QLatin1String("MemoMoney9"))
            QVERIFY(FieldLabels::toolTip(*object).contains(QStringLiteral("百万位")));
    }

    /// Saving takes the text still being typed in the panel: the toolbar does not take the focus.
    void saveTakesTheTextBeingTyped()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        const ObjectRef caption = refOf(designer.report(), QStringLiteral("MemoCaption"));
        // editText focuses the panel's text; the typed text stays uncommitted, so the layout keeps
        // the old caption until saving takes it.
        designer.editText(caption.band, caption.object);
        auto* edit = designer.propertyPanel()->findChild<CommitTextEdit*>(QStringLiteral("edtText"));
        QVERIFY(edit->hasFocus());
        typeText(edit, QStringLiteral("收款凭证"));
        QCOMPARE(objectOf(designer.report(), QStringLiteral("MemoCaption")).text,
                 QStringLiteral("收 款 收 据"));
        trigger(designer, "actSave");
        QCOMPARE(objectOf(loadReportFile(path).report, QStringLiteral("MemoCaption")).text,
                 QStringLiteral("收款凭证"));
        // Taking the pending text before writing still ends unmodified.
        QVERIFY(!designer.isModified());
    }

    // A missing template opens empty, and the first save asks where to write.
    void missingFileOpensEmptyAndSaveAsksForAName()
    {
        TestEnvironment env;
        // A missing file opens an empty layout with no name and no message.
        ReportDesigner designer(AppPaths::templateFolder() + QStringLiteral("/没有.fr3"));
        QVERIFY(designer.report().isEmpty());
        QVERIFY(designer.fileName().isEmpty());
        QVERIFY(env.dialogs.shown.isEmpty());
        trigger(designer, "actAddText"); // a title band is made for it
        QCOMPARE(designer.report().bands.size(), 1);
        const QString target = AppPaths::templateFolder() + QStringLiteral("/新模板.fr3");
        // Saving asks for a name in the template folder and adopts the chosen path as the
        // designer's file name.
        env.dialogs.fileAnswers.enqueue(target);
        trigger(designer, "actSave");
        QCOMPARE(env.dialogs.fileRequests.last().folder, AppPaths::templateFolder());
        QCOMPARE(designer.fileName(), target);
        // The new file loads with its one band.
        QCOMPARE(loadReportFile(target).report.bands.size(), 1);
    }

    // A file that fails to load is reported by its path and opened empty; saving then asks for a
    // name instead of writing over it.
    void faultyFileIsNamedAndNeverOverwrittenUnasked()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFolder() + QStringLiteral("/坏.fr3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A cut-off document that fails to load.
        f.write("<report>");
        f.close();
        ReportDesigner designer(path);
        // Exactly one error, naming the path, and an empty layout.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).first().contains(path));
        QVERIFY(designer.report().isEmpty());
        trigger(designer, "actAddLine");
        trigger(designer, "actSave"); // asks for a name; cancelled
        // The cancelled save leaves the layout modified and the faulty file unchanged byte for
        // byte.
        QVERIFY(designer.isModified());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<report>"));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestDesigner)
#include "test_designer.moc"
