#pragma once
#include <cstdint>

// The console's picture handed to an X server as it is (256 x 192) and zoomed there, nearest
// neighbour, by the RENDER extension, instead of a zoomed picture scaled, painted into Qt's
// backing store and flushed with a round trip. Where the server shares memory with us
// (MIT-SHM pixmaps) a frame is one copy into that memory and one small request; otherwise the
// 196 KB go down the connection. Only whole zooms go this way (the server's fixed-point scale
// is exact for them); everything else, and every other window system, paints through Qt.
struct X11Picture {
  // A copy of the picture on the server. Shared pixmaps come in two that take turns: the
  // server has long finished zooming one by the time it is written again, a frame later.
  struct Copy {
    uint32_t pixmap = 0;
    uint32_t source = 0;     // RENDER picture of the pixmap, nearest filter
    int zoom = 0;            // the scale its transform holds
    uint32_t segment = 0;    // shared memory: the server's segment id, 0 for none
    void* memory = nullptr;  // and where we see it
  };
  void* connection = nullptr;  // Qt's xcb connection; null where this way cannot be used
  bool started = false;        // startX11Picture has run (it runs once)
  uint32_t gc = 0;             // for sending the picture down the connection
  Copy copies[2];
  int copyCount = 0;  // 2 with shared memory, 1 without
  int nextCopy = 0;
  uint32_t window = 0;  // the window drawn into last, and its RENDER picture
  uint32_t target = 0;
};

// Looks for an X server with RENDER behind Qt's connection and makes the server's copy of the
// picture. Runs once; false (and nothing more is tried) on any other window system.
bool startX11Picture(X11Picture& picture);
// Sends the picture (rows `stride` pixels apart) and has the server zoom it into `window`
// with its top left corner at left, top (device pixels). False when it cannot (not started,
// a zoom outside 1 to 8): the caller paints instead.
bool drawX11Picture(X11Picture& picture, uint32_t window, int left, int top, int zoom,
                    const uint32_t* pixels, int stride);
// Frees the server's copies while the connection still stands.
void stopX11Picture(X11Picture& picture);
