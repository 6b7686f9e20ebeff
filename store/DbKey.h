#pragma once

// The key of the item database, given to the cipher at every opening. The program and the build tool that
// creates the shipped file share it; a file made with another key does not open.
// Kept free of Qt so that the build tool needs nothing but the cipher library.
inline constexpr char DatabaseKey[] = "qzlmrvnt4071938265510384927163058";
inline constexpr int DatabaseKeyLength = sizeof(DatabaseKey) - 1;

static_assert(DatabaseKeyLength == 33, "8 lower-case letters followed by 25 digits");
