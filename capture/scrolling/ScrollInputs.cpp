/*
 * Maps a scroll step and a scroll mode to the key presses or wheel notches that perform it, and
 * builds a run to the top or left end by repeating one such step.
 */
#include "capture/scrolling/ScrollInputs.h"

QList<ScrollInput> ScrollStepInputs(ScrollStep step, int scrollmode)
{
    const bool vertical = step == ScrollStep::Down || step == ScrollStep::Up;
    switch (scrollmode) {
    case 0:
        if (vertical)
            return {ScrollInput::pressKey(step == ScrollStep::Down ? VK_NEXT : VK_PRIOR)};
        return {ScrollInput::turnWheel(step)};
    case 1:
        return {ScrollInput::turnWheel(step)};
    case 2:
        switch (step) {
        case ScrollStep::Down:
            return {ScrollInput::pressKey(VK_NEXT)};
        case ScrollStep::Up:
            return {ScrollInput::pressKey(VK_PRIOR)};
        case ScrollStep::Right:
            return {ScrollInput::pressKey(VK_RIGHT)};
        case ScrollStep::Left:
            return {ScrollInput::pressKey(VK_LEFT)};
        }
        // Only reached for a value outside the four enumerators.
        return {};
    default:
        // Sideways steps get an empty list here, which callers take to mean the mode cannot step
        // that way.
        if (vertical)
            return {ScrollInput::turnWheel(step)};
        return {};
    }
}

QList<ScrollInput> RunToStartInputs(ScrollStep towards, int scrollmode)
{
    QList<ScrollInput> inputs;
    QList<ScrollInput> one = ScrollStepInputs(towards, scrollmode);
    // The left end is reached in every mode, also where a mode has no step sideways.
    if (one.isEmpty())
        one = {ScrollInput::turnWheel(towards)};
    for (int i = 0; i < RunToStartSteps; ++i)
        inputs += one;
    if (towards == ScrollStep::Up && (scrollmode == 2 || scrollmode == 3))
        inputs.append(ScrollInput::pressKey(VK_HOME));
    return inputs;
}
