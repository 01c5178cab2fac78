#pragma once

#include <QString>

/// A screen that may hold work typed and not stored. Loading other data over it, restoring the
/// database or closing the main window asks first (AskDropUnsavedWork).
class UnsavedWork
{
public:
    virtual ~UnsavedWork() = default;
    /// True when something typed there is not stored.
    virtual bool hasUnsavedWork() = 0;
};

/// The question before typed work is dropped.
QString DropUnsavedWorkQuestion();
/// Asks DropUnsavedWorkQuestion with No as the default: true (是) drops the work and goes on,
/// false (否) goes back to it.
bool AskDropUnsavedWork();
