// Temporary files that must not outlive an interrupted run.  While a file is
// registered, SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE removes it, says
// so on standard error and ends the program with the signal's status.
// SIGXFSZ is ignored, so that a write beyond the file size limit fails as a
// write.
#ifndef SPECTRAL_RUNS_INTERRUPT_CLEANUP_H
#define SPECTRAL_RUNS_INTERRUPT_CLEANUP_H

namespace spectral::runs {

// Installs the handlers (once) and names the program in its message.  Files
// are registered and removed from the thread that installed them; there is
// no limit to their number.
void install_interrupt_cleanup(const char* tool_name);
void register_temporary_file(const char* name);
// Removes the file and forgets it.
void remove_temporary_file(const char* name);

}  // namespace spectral::runs

#endif
