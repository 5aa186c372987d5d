# Project-wide target helpers.
#
# qor_library(NAME ...) makes a wx-free static library: it never sees the wx include
# paths, so a stray wx include in it fails to compile.
# qor_ui_library(NAME ...) makes a library of wx code (the ui/ folders).

set(QOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                 -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)

# Every library is recorded so that the test programs can link them all.
function(qor_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QOR_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY QOR_LIBRARIES ${name})
endfunction()

function(qor_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_include_directories(${name} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} PUBLIC ${wxWidgets_DEFINITIONS})
  target_compile_options(${name} PUBLIC ${wxWidgets_CXX_FLAGS})
  target_compile_options(${name} PRIVATE ${QOR_WARNINGS} -Wno-old-style-cast)
  target_link_libraries(${name} PUBLIC ${wxWidgets_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY QOR_UI_LIBRARIES ${name})
endfunction()

function(qor_program name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${QOR_WARNINGS})
endfunction()

function(qor_ui_program name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(${name} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${wxWidgets_CXX_FLAGS} ${QOR_WARNINGS} -Wno-old-style-cast)
  target_link_libraries(${name} PRIVATE ${wxWidgets_LIBRARIES})
endfunction()
