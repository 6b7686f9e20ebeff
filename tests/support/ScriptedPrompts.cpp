#include "ScriptedPrompts.h"

ScriptedPrompts::ScriptedPrompts()
    : m_previous(Prompts::setInstance(this))
{
}

ScriptedPrompts::~ScriptedPrompts()
{
    Prompts::setInstance(m_previous);
}

int ScriptedPrompts::messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    shown.append({title, text, icon, buttons});
    if (buttons == Buttons::Ok)
        return IdOk;
    return yesNoAnswers.isEmpty() ? IdNo : yesNoAnswers.takeFirst();
}

bool ScriptedPrompts::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    inputPrompts.append(caption + QLatin1Char('|') + prompt);
    if (inputAnswers.isEmpty())
        return false;
    const InputAnswer answer = inputAnswers.takeFirst();
    if (answer.accepted)
        value = answer.value;
    return answer.accepted;
}
