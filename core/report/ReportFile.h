#pragma once

#include "core/report/ReportModel.h"

#include <QByteArray>
#include <QString>

namespace report {

/// A layout read from a template file, or the reason it could not be read.
struct ReportLoadResult
{
    Report report;
    QString fileName; ///< the file it came from; empty when there was no such file
    QString error;    ///< a message naming the file; empty when the file was read or missing
    bool ok() const { return error.isEmpty(); }
};

/// Reads a template file (.fr3, our XML format, see docs/report-format.md).
/// A missing file gives an empty report without a file name and without an error.
ReportLoadResult loadReportFile(const QString& path);

/// Parses the XML text of a template; on failure returns false and describes the fault in `error`.
bool parseReportXml(const QByteArray& xml, Report* report, QString* error);

/// The XML text of a layout.
QByteArray reportToXml(const Report& report);

/// Writes the layout to the file; on failure returns false with a message naming the file.
bool saveReportFile(const Report& report, const QString& path, QString* error);

} // namespace report
