#pragma once

#include <QString>

class TfrmZorventMain;

// Builds the main window's ribbon: its three tabs with their commands (the first tab also gets the list
// page's commands), and the quick access bar with the skins, the housekeeping and the hot-key dialog. The
// window's command members are set here; the window wires them to its handlers.
void buildMainRibbon(TfrmZorventMain &window);

// The link pages of the third tab, by the tag of their button: the entry a button opens (a page in
// "Custom/" of the program folder, or a web address), empty outside 0 to LinkCount() - 1.
int LinkCount();
QString LinkEntry(int tag);

// The skin files of the four skin buttons, by the tag of their button: a file of "Custom/" of the program
// folder, empty outside 0 to 3.
QString SkinFile(int tag);
