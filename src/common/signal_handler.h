// Stop requests from outside the process, turned into one call of a stored
// callback. On Linux these are the signals INT, TERM, HUP and QUIT, taken by
// one thread of their own so the callback runs as ordinary code, never inside
// a signal handler.
#pragma once

#include <cstdint>
#include <functional>

namespace tools
{
class signal_handler
{
public:
  using handler = std::function<void(int)>;

  // Blocks the stop signals in the calling thread; threads started later
  // inherit that. Call it in main before any other thread starts, or a signal
  // may land on a thread that does not block it and end the process.
  static bool block_stop_signals();

  // Blocks the stop signals here, stores `f` (replacing an earlier one) and
  // starts the thread that waits for them (once per process), so a signal that
  // arrived before is handled by `f`. False, with nothing stored, when the
  // thread cannot start.
  static bool install(handler f);

  // Drops the stored callback, after a call of it in progress has returned:
  // what it refers to may go once this returns.
  static void clear();

  // A console control event: 0 (interrupt) and 1 (break) call the callback
  // and answer true; any other is logged and answered false.
  static bool win_handler(std::uint32_t event);

  // Calls the callback with the event under the handler's lock; nothing when
  // none is stored yet.
  static void handle_signal(int event);

  static handler m_handler;
};
}  // namespace tools
