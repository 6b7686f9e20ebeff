#pragma once

#include <QList>
#include <QtGlobal>

class QImage;

// Finds how far a window's content moved between two frames of the same area, by comparing lines
// (rows for a vertical step, columns for a horizontal one). A line is compared through a hash of its
// middle part, the span that the marker search looks at (MarkerSearchSpan), so scroll bars and the
// pointer parked on the area's edge take no part.

enum class ScrollAxis { Vertical, Horizontal };

// One hash per row (over the middle columns) or per column (over the middle rows) of `frame`.
QList<quint64> LineHashes(const QImage &frame, ScrollAxis axis);

struct FrameOverlap
{
    enum class Kind {
        Unchanged, // every line is where it was: the step changed nothing
        Shifted, // the content moved `shift` lines towards the start
        Unmatched, // no part of the earlier frame shows again (a jump of a whole page or more)
    };
    Kind kind = Kind::Unmatched;
    int shift = 0;
    // Lines at the start and at the end that stayed the same in place: a header or footer that does not
    // scroll (and, by chance, content that looks the same in both frames).
    int head = 0;
    int tail = 0;

    friend bool operator==(const FrameOverlap &, const FrameOverlap &) = default;
};

// How the lines `after` continue the lines `before` (both of one frame size). The lines that stayed in
// place at either end are left out; of the rest, the content moved by the smallest shift for which
// every line of the overlap matches and the overlap holds at least two different lines. A stretch of
// identical lines matches many shifts: `preferredShift` (the previous step's), when it matches at all,
// wins over the others.
FrameOverlap FindFrameOverlap(const QList<quint64> &before, const QList<quint64> &after, int preferredShift = 0);
