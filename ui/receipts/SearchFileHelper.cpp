/*
 * Lists a folder's files sorted by name, with an optional four-character suffix filter and
 * stripping, and fills a combo box or a two-column grid from that list. Each filler empties its
 * target before adding the names.
 */
#include "ui/receipts/SearchFileHelper.h"

#include <QComboBox>
#include <QDirIterator>
#include <QStandardItemModel>

QStringList ListFolderFiles(const QString& folder, bool stripExtension, const QString& extension)
{
    // Filtering and stripping always count four characters whatever the extension's length. For
    // example, "A.fr3" with ".fr3" gives "A".
    constexpr int kExtensionLength = 4; // the dot and three letters
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // An empty extension keeps every file.
        if (!extension.isEmpty() && name.right(kExtensionLength) != extension)
            continue;
        // qMax keeps a name shorter than four characters from giving a negative length: "ab"
        // stripped becomes "".
        names.append(stripExtension ? name.left(qMax(0, name.size() - kExtensionLength)) : name);
    }
    // Sorted by name, so that a file added to the folder never reorders the others.
    names.sort();
    return names;
}

void SearchFilesToCombo(const QString& folder, QComboBox* box, bool stripExtension, const QString& extension)
{
    box->clear();
    box->addItems(ListFolderFiles(folder, stripExtension, extension));
}

void SearchFilesToGrid(const QString& folder, QStandardItemModel* grid, bool stripExtension,
                       const QString& extension)
{
    ListNamesInGrid(ListFolderFiles(folder, stripExtension, extension), grid);
}

void ListNamesInGrid(const QStringList& names, QStandardItemModel* grid)
{
    grid->setRowCount(0);
    for (const QString& name : names) {
        // The number is rowCount plus one before the append, so rows read 1, 2, 3.
        auto* number = new QStandardItem(QString::number(grid->rowCount() + 1));
        number->setTextAlignment(Qt::AlignCenter);
        auto* text = new QStandardItem(name);
        text->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->appendRow({number, text});
    }
}
