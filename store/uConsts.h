#pragma once

#include <QString>

// Name of the item database file in the program folder.
inline const QString DBFileName = QStringLiteral("Quelmar_Zorvent.db");
