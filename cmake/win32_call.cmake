# The calling convention of the exports in the 32-bit Windows build. The host's own is not
# known to us, so it is a build setting: stdcall (the default), cdecl, or register (the
# first three arguments in EAX, EDX and ECX, as GCC's regparm(3) passes them).
# Included by every folder whose code calls or defines the exports.
set(LINTAVOR_WIN32_CALL stdcall CACHE STRING "Calling convention of the exports: stdcall, cdecl or register")
set_property(CACHE LINTAVOR_WIN32_CALL PROPERTY STRINGS stdcall cdecl register)

if(LINTAVOR_WIN32_CALL STREQUAL "cdecl")
  add_compile_definitions(LINTAVOR_CONV_CDECL)
elseif(LINTAVOR_WIN32_CALL STREQUAL "register")
  add_compile_definitions(LINTAVOR_CONV_REGISTER)
elseif(NOT LINTAVOR_WIN32_CALL STREQUAL "stdcall")
  message(FATAL_ERROR "LINTAVOR_WIN32_CALL must be stdcall, cdecl or register, not '${LINTAVOR_WIN32_CALL}'")
endif()
