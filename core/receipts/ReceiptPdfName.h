#pragma once

#include <QString>

/// The file name proposed for a receipt saved as PDF: its number and ".pdf" (000012.pdf), with
/// characters that no file name may hold replaced by "_"; "收据.pdf" without a number.
QString ReceiptPdfFileName(const QString& receiptNO);
