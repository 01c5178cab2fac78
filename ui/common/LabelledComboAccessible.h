#pragma once

#include <QAccessibleWidget>

class QComboBox;

/// What a screen reader hears for a drop-down box: its name is the accessible name set from
/// its label (else the label that has it as buddy), its value the current entry. Qt's own
/// interface on this platform answers the current entry for both, so a box announced only
/// "现金" instead of "付款方式 现金".
class LabelledComboAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboAccessible(QComboBox* box);

    /// Installed once by the application object.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* box() const;
};
