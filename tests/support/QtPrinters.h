#pragma once

#include <QString>

#include <ostream>

// Texts read as text in failure messages, not as bytes.
void PrintTo(const QString &text, std::ostream *os);
