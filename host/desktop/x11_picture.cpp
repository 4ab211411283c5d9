/*
 * Hands the 256 x 192 frame to an X server and has RENDER zoom it into a window when Qt runs on
 * X11 with a suitable server. startX11Picture runs once: it checks byte order, pixel size and
 * RENDER, finds the 0x00RRGGBB picture format, and makes either two shared-memory pixmap copies or
 * one plain pixmap with a GC; connection is set only when all of that succeeded. drawX11Picture
 * then fills the next copy in turn, updates its scale transform when the zoom changed, and
 * composites it onto the window's cached RENDER picture. stopX11Picture frees the server objects
 * and leaves the state marked started, so nothing is tried again. Without XCB RENDER support, the
 * three calls do nothing and report failure.
 */
#include "host/desktop/x11_picture.h"

#include <QGuiApplication>

#ifdef MORVELL_HAVE_XCB_RENDER
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kMostZoom = 8;  // the fixed-point scale stays exact up to here
// 256 * 192 * 4 = 196,608 bytes: one frame at 32 bits a pixel, the size of each shared segment and
// of each plain upload.
constexpr uint32_t kFrameBytes = kWidth * kHeight * 4;

// xcb replies are allocated with malloc and must be released with free; this pointer owns one and
// frees it on every return path.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply) {
  return ReplyPointer<Reply>(reply, &std::free);
}

xcb_connection_t* connectionOf(const X11Picture& picture) {
  return static_cast<xcb_connection_t*>(picture.connection);
}

// The format whose pixels are 0x00RRGGBB in 32 bits, as the frame holds them.
uint32_t frameFormat(const xcb_render_query_pict_formats_reply_t* formats) {
  // Returns the first direct format of depth 24 with 8-bit red, green and blue at shifts 16, 8 and
  // 0 and no alpha; it returns 0 when the server has none, which makes startup give up.
  for (auto it = xcb_render_query_pict_formats_formats_iterator(formats); it.rem;
       xcb_render_pictforminfo_next(&it)) {
    const xcb_render_pictforminfo_t& info = *it.data;
    const xcb_render_directformat_t& direct = info.direct;
    if (info.type == XCB_RENDER_PICT_TYPE_DIRECT && info.depth == 24 && direct.red_shift == 16 &&
        direct.red_mask == 0xFF && direct.green_shift == 8 && direct.green_mask == 0xFF &&
        direct.blue_shift == 0 && direct.blue_mask == 0xFF && direct.alpha_mask == 0) {
      return info.id;
    }
  }
  return 0;
}

// Searches every screen and depth for the window's visual and returns the picture format tied to
// it, or 0 when that visual is not listed.
uint32_t visualFormat(const xcb_render_query_pict_formats_reply_t* formats, uint32_t visual) {
  for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats); screens.rem;
       xcb_render_pictscreen_next(&screens)) {
    for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
         xcb_render_pictdepth_next(&depths)) {
      const xcb_render_pictvisual_t* visuals = xcb_render_pictdepth_visuals(depths.data);
      const int count = xcb_render_pictdepth_visuals_length(depths.data);
      for (int i = 0; i < count; ++i) {
        if (visuals[i].visual == visual) return visuals[i].format;
      }
    }
  }
  return 0;
}

// Depth-24 pixels must travel as 32 bits each in the byte order they have here.
bool takesFramePixels(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const uint16_t probe = 1;
  // The first byte of the 16-bit value 1 is 1 only on a little-endian host.
  const bool littleEndian = *reinterpret_cast<const uint8_t*>(&probe) == 1;
  const uint8_t order = littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != order) return false;
  const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
  for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
    // Only the first depth-24 entry decides; a server listing no depth-24 format fails.
    if (formats[i].depth == 24) return formats[i].bits_per_pixel == 32;
  }
  return false;
}

bool succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  // Blocks for the server's answer to the checked request; true when it sent no error.
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  std::free(error);
  return error == nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Waits until the server has handled everything sent so far.
void serverCaughtUp(xcb_connection_t* connection) {
  // The server handles requests in order, so the reply to this one arrives only after every
  // earlier request was handled.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The window's RENDER picture, made the first time the window is drawn into. A window that
// cannot have one is not asked again every frame.
bool aimAt(X11Picture& picture, uint32_t window) {
  // A different window first frees the old picture. The window is recorded before anything is
  // tried, so a window that fails keeps target 0 and later calls for it return false at once.
  if (picture.window == window) return picture.target != 0;
  xcb_connection_t* connection = connectionOf(picture);
  if (picture.target) xcb_render_free_picture(connection, picture.target);
  picture.target = 0;
  picture.window = window;
  auto attributes = owned(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  auto formats = owned(xcb_render_query_pict_formats_reply(
      connection, xcb_render_query_pict_formats(connection), nullptr));
  if (!attributes || !formats) return false;
  const uint32_t format = visualFormat(formats.get(), attributes->visual);
  if (!format) return false;
  const uint32_t target = xcb_generate_id(connection);
  if (!succeeded(connection, xcb_render_create_picture_checked(connection, target, window, format,
                                                               0, nullptr))) {
    return false;
  }
  picture.target = target;
  return true;
}

// A shared-memory segment the server can see, as the pixels of a new pixmap. False where the
// server cannot share memory with us (another machine, no MIT-SHM pixmaps).
bool makeSharedCopy(xcb_connection_t* connection, X11Picture::Copy& copy, uint32_t pixmap) {
  // Shared pixmaps need the extension, its shared_pixmaps flag and the Z-pixmap layout that the
  // frame's 32-bit rows are copied in as.
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!shm || !shm->present) return false;
  auto version =
      owned(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  if (!version || !version->shared_pixmaps || version->pixmap_format != XCB_IMAGE_FORMAT_Z_PIXMAP)
    return false;
  // A private segment the size of one frame, readable and writable by this user only.
  const int id = shmget(IPC_PRIVATE, kFrameBytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  // shmat reports failure as (void*)-1, not null; the unused segment is removed in that case.
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const uint32_t segment = xcb_generate_id(connection);
  const bool attached =
      succeeded(connection, xcb_shm_attach_checked(connection, segment, uint32_t(id), 0));
  // Gone as soon as both sides let go of it, whatever happens to either.
  shmctl(id, IPC_RMID, nullptr);
  if (attached &&
      succeeded(connection, xcb_shm_create_pixmap_checked(connection, pixmap, rootOf(connection),
                                                          kWidth, kHeight, 24, segment, 0))) {
    copy.segment = segment;
    copy.memory = memory;
    return true;
  }
  // On failure, the segment is detached on the server if it was attached, and unmapped here; the
  // IPC_RMID above already marked it for removal.
  if (attached) xcb_shm_detach(connection, segment);
  shmdt(memory);
  return false;
}

void freeCopy(xcb_connection_t* connection, X11Picture::Copy& copy) {
  // Server objects go in dependency order: the picture, then its pixmap, then the segment.
  if (copy.source) xcb_render_free_picture(connection, copy.source);
  if (copy.pixmap) xcb_free_pixmap(connection, copy.pixmap);
  if (copy.segment) xcb_shm_detach(connection, copy.segment);
  // The server may still read the memory until it has seen the requests above.
  if (copy.memory) serverCaughtUp(connection);
  // Unmapped only after the round trip. The Copy is then reset, so a second call frees nothing
  // twice.
  if (copy.memory) shmdt(copy.memory);
  copy = X11Picture::Copy{};
}

bool makeCopy(xcb_connection_t* connection, X11Picture::Copy& copy, uint32_t format, bool shared) {
  // The length passed is sizeof minus one because the filter name is sent without its terminator.
  static const char kNearest[] = "nearest";
  const uint32_t pixmap = xcb_generate_id(connection);
  // With shared memory, the pixmap is made on the segment; otherwise it is a plain depth-24 256 x
  // 192 pixmap on the root window.
  if (shared) {
    if (!makeSharedCopy(connection, copy, pixmap)) return false;
  } else if (!succeeded(connection,
                        xcb_create_pixmap_checked(connection, 24, pixmap, rootOf(connection),
                                                  kWidth, kHeight))) {
    return false;
  }
  copy.pixmap = pixmap;
  const uint32_t source = xcb_generate_id(connection);
  if (!succeeded(connection, xcb_render_create_picture_checked(connection, source, pixmap, format,
                                                               0, nullptr))) {
    // freeCopy undoes whatever was made so far, since the pixmap is already recorded in copy.
    freeCopy(connection, copy);
    return false;
  }
  copy.source = source;
  copy.zoom = 1;  // a new picture's transform is the identity
  if (!succeeded(connection, xcb_render_set_picture_filter_checked(
                                 connection, source, sizeof kNearest - 1, kNearest, 0, nullptr))) {
    freeCopy(connection, copy);
    return false;
  }
  return true;
}

}  // namespace

bool startX11Picture(X11Picture& picture) {
  // Later calls only report whether the first one succeeded.
  if (picture.started) return picture.connection != nullptr;
  // Set before any check, so a failure is never retried.
  picture.started = true;
  // Qt's X11 native interface exists only when Qt runs on X11; elsewhere it is null and this
  // returns false.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || !takesFramePixels(connection)) return false;
  const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
  if (!render || !render->present) return false;
  // Asks for version 0.11; the server answers with the version it has, checked below.
  auto version = owned(xcb_render_query_version_reply(
      connection, xcb_render_query_version(connection, 0, 11), nullptr));
  // Transforms and filters came with RENDER 0.6.
  if (!version || (version->major_version == 0 && version->minor_version < 6)) return false;
  auto formats = owned(xcb_render_query_pict_formats_reply(
      connection, xcb_render_query_pict_formats(connection), nullptr));
  const uint32_t format = formats ? frameFormat(formats.get()) : 0;
  if (!format) return false;

  // Two shared copies are tried first. If the second fails, the first is freed too, leaving
  // copyCount 0 so the plain path below runs.
  if (makeCopy(connection, picture.copies[0], format, true)) {
    if (makeCopy(connection, picture.copies[1], format, true)) {
      picture.copyCount = 2;
    } else {
      freeCopy(connection, picture.copies[0]);
    }
  }
  // The plain fallback makes one pixmap plus a GC for put_image, with GraphicsExposures turned
  // off.
  if (picture.copyCount == 0) {
    const uint32_t gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    if (!makeCopy(connection, picture.copies[0], format, false)) return false;
    if (!succeeded(connection, xcb_create_gc_checked(connection, gc, picture.copies[0].pixmap,
                                                     XCB_GC_GRAPHICS_EXPOSURES, &noExposures))) {
      freeCopy(connection, picture.copies[0]);
      return false;
    }
    picture.gc = gc;
    picture.copyCount = 1;
  }
  // Set last: until here, drawX11Picture and stopX11Picture see no connection and do nothing.
  picture.connection = connection;
  return true;
}

bool drawX11Picture(X11Picture& picture, uint32_t window, int left, int top, int zoom,
                    const uint32_t* pixels, int stride) {
  xcb_connection_t* connection = connectionOf(picture);
  // The stride must equal the width because each frame travels as one block of kFrameBytes.
  if (!connection || zoom < 1 || zoom > kMostZoom || stride != kWidth || window == 0) return false;
  if (!aimAt(picture, window)) return false;
  X11Picture::Copy& copy = picture.copies[picture.nextCopy];
  // With two copies the index alternates 0, 1, 0, …; with one copy it stays 0.
  picture.nextCopy = (picture.nextCopy + 1) % picture.copyCount;
  if (copy.zoom != zoom) {
    // Destination pixel centres map back to source pixels: a scale of 1/zoom, rounded to
    // 16.16 fixed point. Up to zoom 8 the rounding moves no centre across a pixel edge.
    const int32_t scale = (65536 + zoom / 2) / zoom;
    // At zoom 2 the scale is exactly 32768; at zoom 3 it is (65536 + 1) / 3 = 21845. The last
    // entry, 65536, is 1.0 in 16.16.
    const xcb_render_transform_t transform{scale, 0, 0, 0, scale, 0, 0, 0, 65536};
    xcb_render_set_picture_transform(connection, copy.source, transform);
    copy.zoom = zoom;
  }
  // With shared memory, writing the memory is writing the pixmap's content; otherwise the 196,608
  // bytes travel in a put_image request.
  if (copy.memory) {
    std::memcpy(copy.memory, pixels, kFrameBytes);
  } else {
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, copy.pixmap, picture.gc, kWidth, kHeight,
                  0, 0, 0, 24, kFrameBytes, reinterpret_cast<const uint8_t*>(pixels));
  }
  // SRC replaces the window's pixels. The destination is the zoomed size, for example 768 x 576 at
  // zoom 3, and left and top are cast to the protocol's 16 bits.
  xcb_render_composite(connection, XCB_RENDER_PICT_OP_SRC, copy.source, XCB_NONE, picture.target, 0,
                       0, 0, 0, int16_t(left), int16_t(top), uint16_t(kWidth * zoom),
                       uint16_t(kHeight * zoom));
  // Sends the queued requests without waiting for the server.
  xcb_flush(connection);
  return true;
}

void stopX11Picture(X11Picture& picture) {
  xcb_connection_t* connection = connectionOf(picture);
  // Without Qt's application object, the connection it owned is no longer usable, so nothing is
  // sent.
  if (!connection || !qGuiApp) return;
  if (picture.target) xcb_render_free_picture(connection, picture.target);
  for (X11Picture::Copy& copy : picture.copies) freeCopy(connection, copy);
  if (picture.gc) xcb_free_gc(connection, picture.gc);
  xcb_flush(connection);
  // Reset but left marked started, so a later startX11Picture returns false instead of starting
  // again.
  picture = X11Picture{};
  picture.started = true;
}

#else

bool startX11Picture(X11Picture& picture) {
  // Marked started so that callers checking started do not call it again.
  picture.started = true;
  return false;
}
bool drawX11Picture(X11Picture&, uint32_t, int, int, int, const uint32_t*, int) { return false; }
void stopX11Picture(X11Picture&) {}

#endif
