// The platform's calls for loading a library and finding orvu's own folder: the only file
// with dlopen, so that a Windows build swaps in LoadLibraryA and GetProcAddress here.
#pragma once

#include <string>

namespace orvu {

// Loads the library at path; null on failure, with the platform's reason in error.
void* OpenLibrary(const std::string& path, std::string& error);

// The address of an exported name, or null.
void* FindSymbol(void* library, const char* name);

void CloseLibrary(void* library);

// The folder that holds the running executable, without a trailing slash.
std::string ExecutableFolder();

}  // namespace orvu
