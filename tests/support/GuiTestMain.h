#pragma once

#include "tests/support/WarningPolicy.h"
#include "ui/common/ReceiptsApplication.h"

#include <QTest>

/// The main() of every test program of the screens: the program's own application object (its
/// general error report included) in the program's Fusion style, headless, with the warning
/// policy on.
#define RECEIPTS_GUI_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        ReceiptsApplication app(argc, argv);                                                                 \
        ReceiptsApplication::setStyle(QStringLiteral("Fusion"));                                             \
        WarningPolicy::install();                                                                            \
        TestClass test;                                                                                      \
        return WarningPolicy::finish(QTest::qExec(&test, argc, argv));                                       \
    }
