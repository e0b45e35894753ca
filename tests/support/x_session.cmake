# Real windows in tests: an Xvfb server of the test's own, xdotool and Xlib for the user's part.
include_guard(GLOBAL)

find_package(X11 REQUIRED)
add_library(lintavor_x_session STATIC ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp)
target_include_directories(lintavor_x_session PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lintavor_x_session PUBLIC X11::X11 X11::Xfixes)
