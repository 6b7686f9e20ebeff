#pragma once

#include <QString>

#include <functional>

// Answers a file chooser of the program (a function that asks for a file name) with `answer` while it lives.
class ScriptedChooser
{
public:
    ScriptedChooser(std::function<QString()> &chooser, const QString &answer)
        : m_chooser(chooser)
        , m_previous(chooser)
    {
        chooser = [this, answer] {
            ++asked;
            return answer;
        };
    }
    ~ScriptedChooser() { m_chooser = m_previous; }
    ScriptedChooser(const ScriptedChooser &) = delete;
    ScriptedChooser &operator=(const ScriptedChooser &) = delete;

    int asked = 0;

private:
    std::function<QString()> &m_chooser;
    std::function<QString()> m_previous;
};
