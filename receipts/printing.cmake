# Printing: the receipt printing entry points, print settings and template windows.
target_sources(receipts_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrintingScreens.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintingScreens.h
    ${CMAKE_CURRENT_LIST_DIR}/ReceiptPrinting.cpp ${CMAKE_CURRENT_LIST_DIR}/ReceiptPrinting.h
)

receipts_add_test(test_receiptreport SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_receiptreport.cpp)
receipts_add_test(test_receiptpdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_receiptpdf.cpp)
