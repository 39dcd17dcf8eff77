// What the program makes in the X server (pixmaps, graphics contexts,
// shared-memory segments), each owned by one object that frees it when it
// goes, whichever way the code leaves: the server keeps a client's resources
// until the client disconnects, and a frame's pixmap is megabytes.
#pragma once

#include <cstdint>
#include <utility>

struct xcb_connection_t;

namespace forms::qt::x11 {

// False once the connection has broken (or for none at all): the server then
// frees every resource of the program by itself, and nothing more is sent.
bool ConnectionUsable(xcb_connection_t* connection);

namespace detail {
void FreePixmap(xcb_connection_t* connection, std::uint32_t id);
void FreeGc(xcb_connection_t* connection, std::uint32_t id);
void DetachSegment(xcb_connection_t* connection, std::uint32_t id);
}  // namespace detail

// Owns the resource `id` that a request on `connection` makes, and asks the
// server to free it on destruction, unless released first.
template <void (*Free)(xcb_connection_t*, std::uint32_t)>
class ServerResource {
 public:
  ServerResource() = default;
  ServerResource(xcb_connection_t* connection, std::uint32_t id)
      : connection_(connection), id_(id) {}
  ~ServerResource() { Reset(); }
  ServerResource(ServerResource&& other) noexcept
      : connection_(other.connection_), id_(other.Release()) {}
  ServerResource& operator=(ServerResource&& other) noexcept {
    if (this != &other) {
      Reset();
      connection_ = other.connection_;
      id_ = other.Release();
    }
    return *this;
  }
  ServerResource(const ServerResource&) = delete;
  ServerResource& operator=(const ServerResource&) = delete;

  std::uint32_t id() const { return id_; }

  // Gives up ownership: for a resource that the server refused to make, or
  // that something else frees now.
  std::uint32_t Release() { return std::exchange(id_, 0); }

  void Reset() {
    if (id_ != 0 && ConnectionUsable(connection_)) Free(connection_, id_);
    id_ = 0;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t id_ = 0;
};

using OwnedPixmap = ServerResource<&detail::FreePixmap>;
using OwnedGc = ServerResource<&detail::FreeGc>;
// A shared-memory segment's name in the server (MIT-SHM); a pixmap made
// from it keeps the memory after the name is detached.
using OwnedSegment = ServerResource<&detail::DetachSegment>;

}  // namespace forms::qt::x11
