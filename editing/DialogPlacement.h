#pragma once

class QWidget;

// Centres a dialog of the item editor on the program's main window: the active window, or else the
// visible main window; nothing happens when there is none.
void CentreOnMainWindow(QWidget *dialog);
