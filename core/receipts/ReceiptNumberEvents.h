#pragma once

#include <QObject>

/// Announces changes of the receipt-numbering settings, so that open windows showing a
/// receipt number (the receipt editor's number field) can take a fresh one.
class ReceiptNumberEvents : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptNumberEvents)

public:
    static ReceiptNumberEvents* instance();

Q_SIGNALS:
    /// The numbering window has just written its three settings.
    void saved();

private:
    ReceiptNumberEvents() = default;
};
