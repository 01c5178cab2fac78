#pragma once

#include <QStringList>
#include <QWidget>

class QTreeWidget;

/// The frame of one navigation item: a one-level, read-only tree of entries (sTreeView1), each
/// with a small picture. A click anywhere in the tree acts on the selected entry, so clicking
/// the selected entry again opens it again.
class NavigationFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(NavigationFrame)

public:
    NavigationFrame(const QString& objectName, const QStringList& entries, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    /// Selects the entry and acts on it as a click does (no such entry: nothing happens).
    void clickEntry(const QString& entry);

Q_SIGNALS:
    /// An entry was clicked (its text).
    void entryClicked(const QString& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// sTreeView1Click: the selected entry, if any, is reported.
    virtual void sTreeView1Click();

private:
    QTreeWidget* m_tree;
};
