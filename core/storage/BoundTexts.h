#pragma once

#include <QVariantList>

/// Throws DatabaseError with a clear message when a text to be bound holds a NUL character,
/// which neither database kind can keep as typed (the server refuses it, the file would cut it).
void RefuseNulTexts(const QVariantList& values);
