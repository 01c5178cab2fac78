#pragma once

#include <QComboBox>

/// A drop-down box that announces the opening of its list before the list is shown, so the
/// entries can be read again at that moment.
class DropDownComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY(DropDownComboBox)

public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        Q_EMIT dropDown();
        QComboBox::showPopup();
    }

Q_SIGNALS:
    void dropDown();
};
