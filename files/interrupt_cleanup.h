// Temporary files that must not outlive an interrupted run.  While a file is
// registered, SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE removes it, says
// so on standard error and ends the program by the same signal, its default
// action, so that the exit status names the signal.  A registered directory
// is a private one (files/directory.h): the handler removes every file in
// it, then the directory.  SIGXFSZ is ignored, so that a write beyond the
// file size limit fails as a write.
#ifndef SPECTRAL_FILES_INTERRUPT_CLEANUP_H
#define SPECTRAL_FILES_INTERRUPT_CLEANUP_H

namespace spectral::files {

// Installs the handlers (once) and names the program in its message.  Files
// are registered and removed from the thread that installed them; there is
// no limit to their number.  Until the handlers are installed, registering
// only records the names.
void install_interrupt_cleanup(const char* tool_name);
// Registers a file before it is created, so that one interrupted in its
// first write goes too.  A name longer than a path may be is refused
// (spectral::error): it could not be removed.
void register_temporary_file(const char* name);
// Removes the file and forgets it.
void remove_temporary_file(const char* name);
// Forgets the file without removing it (renamed into place, say).
void forget_temporary_file(const char* name);
// The same for a private directory, removed with its files; forgetting it
// leaves it to its owner to remove.
void register_temporary_directory(const char* name);
void forget_temporary_directory(const char* name);

}  // namespace spectral::files

#endif
