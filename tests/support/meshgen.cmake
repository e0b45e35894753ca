# The generated test meshes, shared by the engine tests and the benchmarks; included by
# both, guarded by if(NOT TARGET lintavor_meshgen).
add_library(lintavor_meshgen STATIC ${CMAKE_CURRENT_LIST_DIR}/meshgen.cpp)
target_include_directories(lintavor_meshgen PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lintavor_meshgen PUBLIC lintavor_mesh)
