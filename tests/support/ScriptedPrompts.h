#pragma once

#include "platform/Prompts.h"

#include <QList>
#include <QString>

// Answers message and input boxes from a script and records what was asked. Installed for its lifetime.
class ScriptedPrompts : public Prompts
{
public:
    struct Shown {
        QString title;
        QString text;
        Icon icon;
        Buttons buttons;
    };
    struct InputAnswer {
        bool accepted;
        QString value;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Answers for Yes/No boxes, taken in order; with none left, a box is answered No.
    QList<int> yesNoAnswers;
    // Answers for input boxes, taken in order; with none left, an input box is cancelled.
    QList<InputAnswer> inputAnswers;

    QList<Shown> shown;
    QList<QString> inputPrompts;

    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;

private:
    Prompts *m_previous;
};
