#pragma once
#include <cstdint>

// Milliseconds of a steady clock (never goes backwards; its origin is arbitrary).
int64_t hostMilliseconds();
// Sleeps at least the given time; zero or negative returns at once.
void sleepMilliseconds(int64_t milliseconds);
