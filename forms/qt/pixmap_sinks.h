// Where the decoded strips of one picture go on their way into a pixmap of
// the X server: plain requests, or a memory file that the server takes as the
// pixmap's pixels (MIT-SHM).
#pragma once

#include <cstdint>
#include <memory>

#include "forms/qt/jpeg_strips.h"
#include "forms/qt/server_picture.h"

struct xcb_connection_t;

namespace forms::qt::x11 {

// Begin refuses a size that no pixmap can have (none, or a side over 32767).
// A sink owns what it has made in the server and this process until Finish
// hands it over: one dropped unfinished, after a picture that did not
// decode, say, leaves nothing behind.
class PixmapSink : public StripSink {
 public:
  // Once every row is in: the picture, now that the server has it; null
  // (and nothing left behind) if the server refused it.
  virtual ServerPictureRef Finish() = 0;
};

// How many rows of `width` pixels go in one PutImage request.
int StripRows(int width);

// Sends the strips to a new pixmap for the screen of `window`, in PutImage
// requests drawn with `gc`. The requests are checked in Finish, so one
// round trip tells whether the server kept the whole picture.
std::unique_ptr<PixmapSink> MakeRequestSink(xcb_connection_t* connection, std::uint32_t window,
                                            std::uint32_t gc, std::uint8_t depth);

// Writes the strips into a memory file that Finish hands to the server as
// the pixels of a new pixmap for the screen of `window`. Needs MIT-SHM 1.2
// with shared pixmaps, over a local connection.
std::unique_ptr<PixmapSink> MakeSharedMemorySink(xcb_connection_t* connection, std::uint32_t window,
                                                 std::uint8_t depth);

}  // namespace forms::qt::x11
