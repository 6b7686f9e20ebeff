#pragma once

#include <QList>

// What one scroll step sends to the window, by scroll mode: 0 a page, 1 a line, 2 keys, 3 (and any other
// value) the mouse wheel. X11 has no scroll-bar requests that another program could send, so the page
// becomes the Page Down and Page Up keys, a line a wheel notch, sideways a notch of the horizontal
// wheel; the wheel mode does not step sideways at all.

// The virtual-key codes that the input helpers take.
enum VirtualKey : unsigned {
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
};

enum class ScrollStep { Down, Up, Right, Left };

struct ScrollInput
{
    enum class Kind { Key, Wheel };
    Kind kind = Kind::Key;
    // A key: its virtual-key code, pressed and released. The wheel: the way it turns one notch.
    unsigned key = 0;
    ScrollStep wheel = ScrollStep::Down;

    static ScrollInput pressKey(unsigned key) { return {Kind::Key, key, ScrollStep::Down}; }
    static ScrollInput turnWheel(ScrollStep way) { return {Kind::Wheel, 0, way}; }
    friend bool operator==(const ScrollInput &, const ScrollInput &) = default;
};

// The input of one step; empty when the mode has no such step.
QList<ScrollInput> ScrollStepInputs(ScrollStep step, int scrollmode);

// How many single steps a run to the start sends before anything else.
inline constexpr int RunToStartSteps = 100;

// A run to the start (ScrollStep::Up for the top, ScrollStep::Left for the left end): a hundred single
// steps back (sideways, in a mode without such steps, a hundred notches of the horizontal wheel), and
// then, towards the top in the key and wheel modes (2 and 3 exactly), the Home key.
QList<ScrollInput> RunToStartInputs(ScrollStep towards, int scrollmode);
