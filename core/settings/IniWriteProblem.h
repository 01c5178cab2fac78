#pragma once

#include <QString>

/// Why the settings file (`file`, by default Data/Config.ini) cannot be written now: read-only,
/// its folder missing or not writable, the disk full. Empty when it can.
QString IniWriteProblem(const QString& file = QString());
