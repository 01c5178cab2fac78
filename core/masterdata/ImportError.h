#pragma once

#include "core/common/AppError.h"

/// A file that cannot be imported (unreadable, damaged, of a kind the program does not read), or an
/// import that cannot be written as previewed; the message says why in the operator's words.
class ImportError : public AppError
{
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("ImportError"); }
};
