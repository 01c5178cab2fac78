# Printing: the receipt printing entry points, print settings and template windows.
target_sources(receipts_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrintingScreens.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintingScreens.h
    ${CMAKE_CURRENT_LIST_DIR}/ReceiptPrinting.cpp ${CMAKE_CURRENT_LIST_DIR}/ReceiptPrinting.h
    ${CMAKE_CURRENT_LIST_DIR}/SearchFileHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/SearchFileHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/TfrmPrintSetting.cpp ${CMAKE_CURRENT_LIST_DIR}/TfrmPrintSetting.h
    ${CMAKE_CURRENT_LIST_DIR}/TfrmTemplate.cpp ${CMAKE_CURRENT_LIST_DIR}/TfrmTemplate.h
)

receipts_add_test(test_receiptreport SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_receiptreport.cpp)
receipts_add_test(test_receiptpdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_receiptpdf.cpp)
receipts_add_test(test_printsetting GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_printsetting.cpp)
receipts_add_test(test_templatelisting GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_templatelisting.cpp)
receipts_add_test(test_receiptprinting GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_tests/test_receiptprinting.cpp)
