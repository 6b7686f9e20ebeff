/*
 * instance returns the installed prompts when one is set, else a QtPrompts built on first use and
 * kept for the process. setInstance only swaps the pointer.
 */
#include "platform/Prompts.h"
#include "platform/QtPrompts.h"

namespace {
Prompts *installedPrompts = nullptr;
}

Prompts &Prompts::instance()
{
    static QtPrompts qtPrompts;
    return installedPrompts ? *installedPrompts : qtPrompts;
}

Prompts *Prompts::setInstance(Prompts *prompts)
{
    Prompts *previous = installedPrompts;
    installedPrompts = prompts;
    return previous;
}
