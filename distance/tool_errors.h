// What every program says when a file fails it.
#ifndef DISTANCE_TOOL_ERRORS_H
#define DISTANCE_TOOL_ERRORS_H

#include <memory>

#include "file_io.h"

// Opens the catalogue; when it cannot be opened, says so on standard error,
// naming the file and the working directory, and returns null.
std::unique_ptr<catalogue_input> openCatalogue(const char* tool_name, const char* catalogue_name);

// Writes "tool: error" on standard error; returns the exit status 2.
int reportFileError(const char* tool_name, const file_error& error);

#endif
