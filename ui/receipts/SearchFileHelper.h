#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QStandardItemModel;

/// The files of a folder sorted by name (hidden and system files included, folders skipped). With a filter
/// (".fr3") only names whose last four characters equal it exactly, letter case counting; with stripping
/// those four characters are left off. A missing folder gives no names.
QStringList ListFolderFiles(const QString& folder, bool stripExtension, const QString& extension);

/// Empties the box and lists the folder's files in it.
void SearchFilesToCombo(const QString& folder, QComboBox* box, bool stripExtension, const QString& extension);

/// Cuts the two-column grid to its heading and lists the folder's files: the running number
/// (1, 2, 3 ...) in column 0, the name in column 1.
void SearchFilesToGrid(const QString& folder, QStandardItemModel* grid, bool stripExtension,
                       const QString& extension);
/// The same for names listed before.
void ListNamesInGrid(const QStringList& names, QStandardItemModel* grid);
