# The scripted presenter that tests install in place of the platform's windows.
include_guard(GLOBAL)

add_library(lintavor_scripted_presenter STATIC ${CMAKE_CURRENT_LIST_DIR}/scripted_presenter.cpp)
target_include_directories(lintavor_scripted_presenter PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lintavor_scripted_presenter PUBLIC lintavor_ui)
