#pragma once
// The browser front-end: the system runs on the page's own thread, on the virtual clock of the
// other real-time front-ends (PacedClock): held back against real time once a period of the
// PC's 70 Hz refresh, it gives the browser its turn there, sleeping where it is ahead (the waits
// unwind through Asyncify). The page presents from requestAnimationFrame at the browser's own
// refresh, whatever the PC's, types keys from its keyboard events and plays the tone through Web
// Audio; see page/index.html.

#include <functional>

#include "hosts/shared/run_options.h"
#include "hosts/shared/system_entry.h"

namespace zentrova::hosts {

// Where the page keeps the data folder and the pictures: an IndexedDB-backed folder that the
// page mounts and fills before the run starts.
inline constexpr const char* kWebDataFolder = "/zentrova";

// Runs the program in the page; fills stats and returns the exit status. The console's messages
// (the farewell line) reach the page through standard output.
int RunWeb(const RunOptions& options, RunStats& stats, const SystemEntry& system);

// How the system writes its settings as its shutdown would, given by the app once the run's state
// exists (the host never includes the system). The page asks for it as it goes away, a reload, a
// closed tab or a browser that quits, which end the run without a shutdown. It is called from the
// page's handler, which runs only while the program waits in one of the host's calls: the system
// stands between two of its own steps there. Valid until the run ends.
void SetSettingsSaver(std::function<void()> save);

}  // namespace zentrova::hosts
