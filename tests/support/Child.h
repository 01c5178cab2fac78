#pragma once

#include <QObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

/// The control named `objectName` under `parent`. A missing control ends the test program with
/// its name, instead of a crash on a null pointer somewhere later.
template <typename T> T* child(const QObject* parent, const QString& objectName)
{
    T* found = parent ? parent->findChild<T*>(objectName) : nullptr;
    if (!found) {
        std::fprintf(stderr, "FAIL: control \"%s\" of type %s not found\n", qPrintable(objectName),
                     T::staticMetaObject.className());
        std::abort();
    }
    return found;
}

template <typename T> T* child(const QObject* parent, const char* objectName)
{
    return child<T>(parent, QString::fromUtf8(objectName));
}
