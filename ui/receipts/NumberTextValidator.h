#pragma once

#include <QRegularExpressionValidator>

/// A signed decimal number while it is typed: a sign, up to ten whole digits and four decimals.
/// Full-width digits, minus and full stop are turned into plain ones as they are typed, rather
/// than dropped.
class NumberTextValidator : public QRegularExpressionValidator
{
    Q_OBJECT
    Q_DISABLE_COPY(NumberTextValidator)

public:
    explicit NumberTextValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};
