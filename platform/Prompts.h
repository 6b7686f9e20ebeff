#pragma once

#include <QString>

class QWidget;

// Every modal message and input box of the program goes through this interface, so that tests can
// answer them without a screen. The program installs QtPrompts; tests install a scripted one.
class Prompts
{
public:
    enum class Icon { Error, Warning, Information, Question };
    enum class Buttons { Ok, YesNo };

    // Results follow the platform's button ids.
    static constexpr int IdOk = 1;
    static constexpr int IdCancel = 2;
    static constexpr int IdYes = 6;
    static constexpr int IdNo = 7;

    virtual ~Prompts() = default;

    // Shows a modal box and returns the id of the pressed button (IdOk, IdYes or IdNo).
    virtual int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons) = 0;

    // Asks for one line of text. Returns false when the user cancels; `value` holds the default on entry
    // and the answer on exit.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;

    // The active implementation; QtPrompts until a test installs its own.
    static Prompts &instance();
    // Installs `prompts` (not owned) and returns the previous one; nullptr restores QtPrompts.
    static Prompts *setInstance(Prompts *prompts);
};
