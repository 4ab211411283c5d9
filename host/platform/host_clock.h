#pragma once
#include <cstdint>

// Milliseconds of a steady clock (never goes backwards; its origin is arbitrary).
int64_t hostMilliseconds();
// Sleeps the given time, on average: it wakes early by its recent lateness so that
// repeated sleeps do not drift. Zero or negative returns at once.
void sleepMilliseconds(int64_t milliseconds);
