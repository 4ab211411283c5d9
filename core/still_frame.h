#pragma once

struct Machine;

// Draws the picture of the machine as it now stands, without running it: a state loaded into
// a paused game would otherwise show the picture of the game it replaced until unpaused. A
// copy of the machine runs the next frame, with nothing attached to it, so every line
// interrupt and mid-frame change is drawn as the game will draw it; the machine itself keeps
// every register, flag and byte, and only its frame buffer is replaced.
void redrawStillFrame(Machine& machine);
