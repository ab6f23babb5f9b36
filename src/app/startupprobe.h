#pragma once

namespace kesto {

// When the environment names KESTO_STARTUP_PROBE, the program writes one line to standard
// error once its first window has been shown and painted:
//   kesto-first-window <monotonic clock in ns> <resident memory in kB> <CPU time used in us>
// The start-up benchmark reads it to time a start from exec to the first window on screen.
// Without the variable nothing is installed. Needs the application object to exist.
void installStartupProbeIfAsked();

} // namespace kesto
