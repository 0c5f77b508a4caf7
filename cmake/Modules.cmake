# mg_glob_sources(OUT DIR...): every .cpp below the folders, main.cpp excluded.
function(mg_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# mg_static_library(NAME DIR...): a static library of the folders' sources (never empty, so a module
# whose code has not landed yet still links).
function(mg_static_library name)
  mg_glob_sources(sources ${ARGN})
  set(stub "${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// Keeps the library non-empty.\nnamespace { [[maybe_unused]] int stub_${name}; }\n")
  endif()
  add_library(${name} STATIC ${sources} "${stub}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
