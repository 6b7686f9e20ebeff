#pragma once

#include "components/widgets/picture/TImageEnVect.h"

#include <QCursor>

// The pointer a picture view shows for a tool.
QCursor cursorOf(TImageEnVect::ToolCursor cursor);
