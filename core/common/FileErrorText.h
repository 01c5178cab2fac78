#pragma once

#include <QString>

/// Why the system refused a file operation, in Chinese, with the system's own text after it as
/// the detail: "路径中有一段不是文件夹（Not a directory）". `error` is the errno value the
/// operation left; an unknown or missing one still gives a Chinese sentence.
QString FileErrorText(int error, const QString& systemText);
