/*
 * Frees a server resource by sending the matching xcb request; ConnectionUsable makes the owning
 * objects skip that when there is no connection or it has an error.
 */
#include "forms/qt/server_resources.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace forms::qt::x11 {

bool ConnectionUsable(xcb_connection_t* connection) {
  return connection != nullptr && xcb_connection_has_error(connection) == 0;
}

namespace detail {

void FreePixmap(xcb_connection_t* connection, std::uint32_t id) { xcb_free_pixmap(connection, id); }

void FreeGc(xcb_connection_t* connection, std::uint32_t id) { xcb_free_gc(connection, id); }

void DetachSegment(xcb_connection_t* connection, std::uint32_t id) {
  xcb_shm_detach(connection, id);
}

}  // namespace detail
}  // namespace forms::qt::x11
