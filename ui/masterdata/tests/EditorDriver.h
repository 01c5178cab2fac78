/*
 * Drives an editor window for tests through its named controls. Typing sets text directly, and
 * clicks go through QTest to the grid's viewport, its heading or a button. Everything read back
 * comes from the grid's model, the list group's title or the message label.
 */
#pragma once

#include "ui/common/AutoHideMessageLine.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>

/// Works an editor window the way an operator does: typing, clicking rows and buttons.
class EditorDriver
{
public:
    explicit EditorDriver(QWidget* window) : m_window(window) {}

    QWidget* window() const { return m_window; }
    template <class T> T* control(const char* name) const
    {
        // A missing control aborts the whole test run through qFatal, so a renamed object name
        // fails at once.
        T* found = m_window->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QTableView* grid() const { return control<QTableView>("sgList"); }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return control<QComboBox>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    // Found by type, not by name, and returns null instead of aborting.
    AutoHideMessageLine* messageLine() const { return m_window->findChild<AutoHideMessageLine*>(); }

    QString message() const { return control<QLabel>("lblMsg")->text(); }
    QString listCaption() const
    {
        return m_window->findChild<QWidget*>(QStringLiteral("gbList"))->property("title").toString();
    }
    int rows() const { return grid()->model()->rowCount(); }
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int r = 0; r < rows(); ++r)
            texts.append(cell(r, column));
        return texts;
    }
    /// The row showing `text` in `column`, or -1.
    int rowOf(const QString& text, int column) const { return int(this->column(column).indexOf(text)); }

    // setText sends no key events, so a TypedCharFilter on the box never sees this text.
    void type(const char* name, const QString& text) const { edit(name)->setText(text); }
    void clickRow(int row) const
    {
        const QRect cellRect = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect.center());
    }
    void clickHeading(int column) const
    {
        QHeaderView* header = grid()->horizontalHeader();
        // The middle of the section: its viewport position plus half its width.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    void press(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    bool enabled(const char* name) const { return button(name)->isEnabled(); }

private:
    QWidget* m_window;
};
