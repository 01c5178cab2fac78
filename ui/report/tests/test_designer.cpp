#include "core/common/AppPaths.h"
#include "core/report/ReportFile.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/report/DesignerCanvas.h"
#include "ui/report/ModalRunner.h"
#include "ui/report/ObjectPropertyPanel.h"
#include "ui/report/ReportDesigner.h"
#include "ui/report/TextObjectDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>

using namespace report;

namespace {

const QString kReference = QStringLiteral("二等分（固定行数）");

/// Band and index of a named object.
bool locate(const Report& r, const QString& name, int* band, int* object)
{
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
    return locate(r, name, &b, &o) ? r.bands.at(b).objects.at(o).rect : QRectF();
}

void trigger(ReportDesigner& designer, const char* action)
{
    QAction* a = designer.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a != nullptr, action);
    a->trigger();
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + name);
}

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        const int objects = int(designer.report().bands.first().objects.size());

        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoReceiptNO"), &band, &object));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectCenter(band, object));
        QCOMPARE(canvas->selectedBand(), band);
        QCOMPARE(canvas->selectedObject(), object);
        saveScreenshot(designer, QStringLiteral("designer-before.png"));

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
        QVERIFY(designer.windowTitle().endsWith(QStringLiteral(" *")));
        saveScreenshot(designer, QStringLiteral("designer-moved.png"));

        trigger(designer, "actSave");
        QVERIFY(!designer.isModified());
        const ReportLoadResult reopened = loadReportFile(path);
        QVERIFY2(reopened.ok(), qPrintable(reopened.error));
        QCOMPARE(rectOf(reopened.report, QStringLiteral("MemoReceiptNO")), after);
        QCOMPARE(reopened.report.bands.first().objects.size(), objects);
        QCOMPARE(reopened.report.band(BandKind::MasterData)->rowsPerPage, 8);

        ReportDesigner again(path);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(locate(again.report(), QStringLiteral("MemoReceiptNO"), &band, &object));
        again.canvas()->select(band, object);
        saveScreenshot(again, QStringLiteral("designer-reopened.png"));
        QCOMPARE(rectOf(again.report(), QStringLiteral("MemoReceiptNO")), after);
    }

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
        const QPoint shaken = start + QPoint(1, 1);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, shaken, canvas->mapToGlobal(shaken), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, shaken);
        QCOMPARE(canvas->selectedObject(), object);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoPayUnit")), before);
        QVERIFY(!designer.isModified());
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
        designer.canvas()->select(band, object);
        ObjectPropertyPanel* panel = designer.propertyPanel();
        QVERIFY(panel->isEnabled());
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtLeft"))->setValue(137.3);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtTop"))->setValue(8.7);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtWidth"))->setValue(52.4);
        panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtHeight"))->setValue(6.1);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), QRectF(137.3, 8.7, 52.4, 6.1));
        // Four edits of one object make one step.
        QCOMPARE(designer.undoStack()->count(), 1);

        DesignerCanvas* canvas = designer.canvas();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(canvas, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(rectOf(designer.report(), QStringLiteral("MemoReceiptNO")), QRectF(137.6, 8.6, 52.4, 6.1));
        QCOMPARE(panel->findChild<QDoubleSpinBox*>(QStringLiteral("edtLeft"))->value(), 137.6);

        trigger(designer, "actSave");
        QCOMPARE(rectOf(loadReportFile(path).report, QStringLiteral("MemoReceiptNO")),
                 QRectF(137.6, 8.6, 52.4, 6.1));
    }

    /// Every change can be undone back to the file as it was, and redone to where it was.
    void undoAndRedoRoundTrip()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        const QByteArray original = reportToXml(designer.report());
        DesignerCanvas* canvas = designer.canvas();
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoPayUnit"), &band, &object));
        canvas->select(band, object);
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        auto* text = designer.propertyPanel()->findChild<QLineEdit*>(QStringLiteral("edtText"));
        text->setText(QStringLiteral("交款人：[frxDsMain.\"PayUnit\"]"));
        Q_EMIT text->editingFinished();
        trigger(designer, "actAddLine");
        trigger(designer, "actDelete");
        const QByteArray changed = reportToXml(designer.report());
        QVERIFY(changed != original);
        QVERIFY(designer.isModified());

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
        QImage form(872, 520, QImage::Format_RGB32);
        form.fill(QColor(0xf4, 0xe0, 0xe0));
        {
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
        env.dialogs.fileAnswers.enqueue(scan);
        trigger(designer, "actBackground");
        QCOMPARE(designer.report().page.background.size(), form.size());
        int band = -1;
        int object = -1;
        QVERIFY(locate(designer.report(), QStringLiteral("MemoPayUnit"), &band, &object));
        designer.canvas()->select(band, object);
        saveScreenshot(designer, QStringLiteral("print-designer.png"));
        trigger(designer, "actSave");
        QCOMPARE(loadReportFile(path).report.page.background.size(), form.size());
        trigger(designer, "actUndo");
        QVERIFY(designer.report().page.background.isNull());
    }

    void closingAsksBeforeLosingChanges()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFile(kReference));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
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
        QCOMPARE(f.readAll(), original);
    }

    void addEditAndDeleteObjects()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFile(kReference);
        ReportDesigner designer(path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas* canvas = designer.canvas();

        trigger(designer, "actAddText");
        const int band = canvas->selectedBand();
        const int text = canvas->selectedObject();
        QCOMPARE(designer.report().bands.at(band).objects.at(text).kind, ObjectKind::Text);
        const QString textName = designer.report().bands.at(band).objects.at(text).name;

        // Double-click opens the edit box; its values come back into the object.
        ScriptedModalRunner runner;
        runner.handlers.append([](QDialog& dialog) {
            auto* box = qobject_cast<TextObjectDialog*>(&dialog);
            if (box == nullptr)
                return int(QDialog::Rejected);
            box->findChild<QPlainTextEdit*>(QStringLiteral("mmText"))
                ->setPlainText(QStringLiteral("经手人：[frxDsMain.\"Payee\"]"));
            box->findChild<QCheckBox*>(QStringLiteral("chkBold"))->setChecked(true);
            box->findChild<QComboBox*>(QStringLiteral("cbHAlign"))->setCurrentIndex(2);
            return int(QDialog::Accepted);
        });
        const QPoint at = canvas->objectCenter(band, text);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
        const ReportObject& edited = designer.report().bands.at(band).objects.at(text);
        QCOMPARE(edited.text, QStringLiteral("经手人：[frxDsMain.\"Payee\"]"));
        QVERIFY(edited.bold);
        QCOMPARE(edited.hAlign, HAlign::Right);

        trigger(designer, "actAddLine");
        QCOMPARE(designer.report().bands.at(band).objects.last().kind, ObjectKind::Line);
        env.dialogs.fileAnswers.enqueue(QString()); // no picture file: an empty frame
        trigger(designer, "actAddPicture");
        QCOMPARE(designer.report().bands.at(band).objects.last().kind, ObjectKind::Picture);
        const QString pictureName = designer.report().bands.at(band).objects.last().name;
        trigger(designer, "actDelete"); // the new picture is selected
        QCOMPARE(designer.report().bands.at(band).objects.last().kind, ObjectKind::Line);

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
        ScriptedModalRunner runner;
        runner.handlers.append([](QDialog& dialog) {
            auto* box = qobject_cast<TextObjectDialog*>(&dialog);
            if (box == nullptr)
                return int(QDialog::Rejected);
            box->findChild<QPlainTextEdit*>(QStringLiteral("mmText"))->setPlainText(QStringLiteral("收 据"));
            return int(QDialog::Accepted);
        });
        QTest::keyClick(canvas, Qt::Key_Return);
        QCOMPARE(designer.report().bands.at(band).objects.at(object).text, QStringLiteral("收 据"));

        const qsizetype before = designer.report().bands.at(band).objects.size();
        designer.activateWindow(); // Delete is the shortcut of 删除 in the designer's window
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(designer.report().bands.at(band).objects.size(), before - 1);
        QVERIFY(!locate(designer.report(), QStringLiteral("MemoCaption"), &band, &object));
        QVERIFY(designer.isModified());
    }

    /// The edit box keeps a font this system lacks unless another one is picked.
    void editBoxKeepsTheFontUnlessChanged()
    {
        ReportObject o;
        o.name = QStringLiteral("Memo1");
        o.fontFamily = QStringLiteral("不存在的字体 XYZ");
        TextObjectDialog kept(o);
        QCOMPARE(kept.result().fontFamily, o.fontFamily);

        TextObjectDialog changed(o);
        auto* font = changed.findChild<QFontComboBox*>(QStringLiteral("cbFont"));
        font->setCurrentFont(QFont(kDefaultFontFamily));
        QCOMPARE(changed.result().fontFamily, font->currentFont().family());
        QVERIFY(changed.result().fontFamily != o.fontFamily);
    }

    void missingFileOpensEmptyAndSaveAsksForAName()
    {
        TestEnvironment env;
        ReportDesigner designer(AppPaths::templateFolder() + QStringLiteral("/没有.fr3"));
        QVERIFY(designer.report().isEmpty());
        QVERIFY(designer.fileName().isEmpty());
        QVERIFY(env.dialogs.shown.isEmpty());
        trigger(designer, "actAddText"); // a title band is made for it
        QCOMPARE(designer.report().bands.size(), 1);
        const QString target = AppPaths::templateFolder() + QStringLiteral("/新模板.fr3");
        env.dialogs.fileAnswers.enqueue(target);
        trigger(designer, "actSave");
        QCOMPARE(env.dialogs.fileRequests.last().folder, AppPaths::templateFolder());
        QCOMPARE(designer.fileName(), target);
        QCOMPARE(loadReportFile(target).report.bands.size(), 1);
    }

    void faultyFileIsNamedAndNeverOverwrittenUnasked()
    {
        TestEnvironment env;
        const QString path = AppPaths::templateFolder() + QStringLiteral("/坏.fr3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<report>");
        f.close();
        ReportDesigner designer(path);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).first().contains(path));
        QVERIFY(designer.report().isEmpty());
        trigger(designer, "actAddLine");
        trigger(designer, "actSave"); // asks for a name; cancelled
        QVERIFY(designer.isModified());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<report>"));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestDesigner)
#include "test_designer.moc"
