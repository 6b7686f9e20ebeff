#pragma once

#include <QString>

// The folder of the executable with a trailing "/", or the folder named by ZORVENT_HOME when it is set
// (tests, and installs whose executable folder cannot be written).
QString ProgramFolder();
