# Helpers for firmware sketches, usable from any directory of the tree:
#   include(${PROJECT_SOURCE_DIR}/tests/firmware/ZintoFirmware.cmake)
# It also sets ZINTO_TEMPLATES_DIR, the folder of the shipped runtime and
# drivers, ZINTO_TEMPLATE_INCLUDES, that folder and board/ (where the
# runtime's headers shared with the board library lie), and, from
# board/drivers.cmake, ZINTO_SKETCH_TEMPLATES, every file a generated sketch
# folder receives beside its .ino.
#
# zinto_host_sketch(<target> <sketch> [TEMPLATES <dir>])
#   A static library with the sketch's setup() and loop(), compiled for the
#   host against arduino_host (see arduino_host/arduino_host.h). <sketch> is
#   a .ino file or a sketch folder holding <folder name>.ino. Zinto.cpp is
#   compiled from the sketch's folder, or from TEMPLATES; the .ino finds the
#   driver templates and Zinto.h beside itself first, then in TEMPLATES and
#   board/. Link the library into a test that declares `void setup(); void
#   loop();` and calls arduino_host::reset(), setup() and
#   arduino_host::runFor(ms, loop). A sketch folder written at build time
#   must come from an add_custom_command() in the calling directory whose
#   OUTPUT lists the .ino and Zinto.cpp.
#
# zinto_arduino_verify(<test> <sketch.ino> [LABELS <label>...])
#   A CTest test that compiles the sketch with the shipped templates for
#   arduino:avr:leonardo with the Arduino IDE (arduino-verify.sh) and prints
#   its flash and RAM use. It is labelled `toolchain` and works in
#   <current build dir>/<test>.

set(ZINTO_FIRMWARE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(ZINTO_TEMPLATES_DIR ${CMAKE_CURRENT_LIST_DIR}/../../firmware ABSOLUTE)
get_filename_component(ZINTO_BOARD_DIR ${CMAKE_CURRENT_LIST_DIR}/../../board ABSOLUTE)
set(ZINTO_TEMPLATE_INCLUDES ${ZINTO_TEMPLATES_DIR} ${ZINTO_BOARD_DIR})
include(${ZINTO_BOARD_DIR}/drivers.cmake)

# The .ino of a sketch given as file or folder, and the folder of the templates.
function(_zinto_sketch_paths sketch templates ino_var templates_var)
  get_filename_component(sketch ${sketch} ABSOLUTE)
  if(sketch MATCHES "\\.ino$")
    get_filename_component(dir ${sketch} DIRECTORY)
    set(ino ${sketch})
  else()
    get_filename_component(name ${sketch} NAME)
    set(dir ${sketch})
    set(ino ${sketch}/${name}.ino)
  endif()
  if(NOT templates)
    set(templates ${dir})
  endif()
  get_filename_component(templates ${templates} ABSOLUTE)
  set(${ino_var} ${ino} PARENT_SCOPE)
  set(${templates_var} ${templates} PARENT_SCOPE)
endfunction()

function(zinto_host_sketch target sketch)
  cmake_parse_arguments(ARG "" "TEMPLATES" "" ${ARGN})
  _zinto_sketch_paths("${sketch}" "${ARG_TEMPLATES}" ino templates)
  # As the IDE does: Arduino.h first, then the sketch as it stands.
  set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${target}_sketch.cpp)
  file(GENERATE OUTPUT ${wrapper} CONTENT "#include <Arduino.h>\n#include \"${ino}\"\n")
  set_source_files_properties(${wrapper} PROPERTIES OBJECT_DEPENDS ${ino})
  add_library(${target} STATIC ${wrapper} ${templates}/Zinto.cpp)
  target_include_directories(${target} PRIVATE ${templates})
  # A generated folder holds the runtime's headers; the source tree keeps
  # them with the board library.
  if(ARG_TEMPLATES)
    target_include_directories(${target} PRIVATE ${ZINTO_BOARD_DIR})
  endif()
  target_link_libraries(${target} PUBLIC arduino_host PRIVATE zinto_warnings)
endfunction()

function(zinto_arduino_verify test sketch)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  get_filename_component(ino ${sketch} ABSOLUTE)
  add_test(NAME ${test}
           COMMAND bash ${ZINTO_FIRMWARE_DIR}/arduino-verify.sh ${ino}
                   ${CMAKE_CURRENT_BINARY_DIR}/${test} ${ZINTO_SKETCH_TEMPLATES})
  set_tests_properties(${test} PROPERTIES LABELS "toolchain;${ARG_LABELS}")
endfunction()
