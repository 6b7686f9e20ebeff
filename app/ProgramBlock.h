#pragma once

class ZorventApplication;

// The program's start-up, message loop and shut-down, in their fixed orders. Returns the exit code.
int RunProgramBlock(ZorventApplication &app);
