/*
 * Gives one shared signal source, created on first instance() call.
 */
#include "core/receipts/ReceiptNumberEvents.h"

ReceiptNumberEvents* ReceiptNumberEvents::instance()
{
    static ReceiptNumberEvents events;
    return &events;
}
