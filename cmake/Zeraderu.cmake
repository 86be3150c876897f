# Shared build rules: one static library per src/ folder, one test executable
# per tests/ folder, each built as unity batches.

# Settings every target of ours shares; zeraderu_base_nowidgets for the libraries
# that must build without QtWidgets.
add_library(zeraderu_base_nowidgets INTERFACE)
target_include_directories(zeraderu_base_nowidgets INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zeraderu_base_nowidgets INTERFACE Qt6::Core Qt6::Gui)
target_compile_definitions(zeraderu_base_nowidgets INTERFACE QT_NO_KEYWORDS)
# A unity batch reads each source as an included file: a class of one source
# deriving from a file-local type is no hazard there.
target_compile_options(zeraderu_base_nowidgets INTERFACE -Wall -Wextra -Wno-subobject-linkage $<$<BOOL:${ZERADERU_WERROR}>:-Werror>)
add_library(zeraderu_base INTERFACE)
target_link_libraries(zeraderu_base INTERFACE zeraderu_base_nowidgets Qt6::Widgets)


# Name of the library of the calling folder: src/platform/dao -> zeraderu_platform_dao.
function(zeraderu_folder_target out root prefix)
  file(RELATIVE_PATH rel ${root} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" rel "${rel}")
  set(${out} "${prefix}${rel}" PARENT_SCOPE)
endfunction()

# zeraderu_library(DEPS <libraries it calls>): the library of the calling src/ folder,
# made of the .cpp and .h files of that folder.
# NO_WIDGETS: built without QtWidgets.
function(zeraderu_library)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "DEPS" ${ARGN})
  zeraderu_folder_target(name ${PROJECT_SOURCE_DIR}/src zeraderu_)
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_library(${name} STATIC ${sources})
  if(ARG_NO_WIDGETS)
    target_link_libraries(${name} PUBLIC zeraderu_base_nowidgets ${ARG_DEPS})
  else()
    target_link_libraries(${name} PUBLIC zeraderu_base ${ARG_DEPS})
  endif()
endfunction()

# zeraderu_test(DEPS <libraries under test>): the test executable of the calling
# tests/ folder, registered with CTest; each test runs in a fresh ZERADERU_HOME.
function(zeraderu_test)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  zeraderu_folder_target(name ${PROJECT_SOURCE_DIR}/tests test_)
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zeraderu_testmain ${ARG_DEPS})
  add_dependencies(${name} zeraderu_resources)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DISPLAY=" TIMEOUT 900)
endfunction()

# Adds every direct sub-folder of the calling folder that has a CMakeLists.txt.
function(zeraderu_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(child IN LISTS children)
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
