#pragma once

#include "tests/support/WarningPolicy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

/// The main() of a test program of the rules: no widgets, the warning policy on.
#define RECEIPTS_CORE_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        WarningPolicy::install();                                                                            \
        TestClass test;                                                                                      \
        return WarningPolicy::finish(QTest::qExec(&test, argc, argv));                                       \
    }

/// The main() of a test program of the rules that paints (fonts, pictures, PDF files).
#define RECEIPTS_PAINTING_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QGuiApplication app(argc, argv);                                                                     \
        WarningPolicy::install();                                                                            \
        TestClass test;                                                                                      \
        return WarningPolicy::finish(QTest::qExec(&test, argc, argv));                                       \
    }
