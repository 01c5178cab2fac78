#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

/// Discards characters typed into an edit box that a rule refuses, and says so through
/// `refused`. The rule sees the box's whole text and the typed character (Backspace arrives as
/// '\b'); full-width digits, minus and point typed in a Chinese input method reach it, and the
/// box, as their plain forms. Keys that type nothing (arrows, Delete), Enter (the window's
/// default button), Tab and Escape always pass. Text pasted through the context menu is not
/// filtered: the window's input check meets it.
class TypedCharFilter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TypedCharFilter)

public:
    using Rule = std::function<bool(const QString& boxText, QChar typed)>;

    static void install(QLineEdit* box, Rule accepts, std::function<void(QChar refused)> refused = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypedCharFilter(QLineEdit* box, Rule accepts, std::function<void(QChar)> refused);

    QLineEdit* m_box;
    Rule m_accepts;
    std::function<void(QChar)> m_refused;
};
