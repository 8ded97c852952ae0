# The firmware templates, and what the tool chain knows of each driver: the
# one place they are written. The build makes from it, when it configures,
# the board library's driver table (drivers.h, from drivers.h.in) and the
# list of templates that every sketch folder receives (the core library's
# resources, the firmware tests' sketch folders). Include it from any
# directory; it sets ZINTO_DRIVER_COUNT, ZINTO_DRIVER_ROWS (the table's rows
# in C++) and ZINTO_SKETCH_TEMPLATES (every template's absolute path).

# One row per driver template, which the catalogue's <code> names:
#   micros     rough time one pass of the driver takes on the board at
#              16 MHz, from the cycles per pass measured in simavr, and for
#              I2C the transfers at 400 kHz. The ranger's is that of a pass
#              that pings: its wait for an echo comes once per measuring
#              cycle, not in every pass.
#   period     the longest time in ms between two of the driver's writes
#              while its module works, where it exceeds a pass: the GPS
#              module sends one sentence a second. 0 for the others (the
#              ranger's measuring cycle of 60 ms, even taken in turns by
#              seven rangers, stays well inside a second). The window's
#              "no data" waits twice as long before it speaks.
#   polled     the driver has a poll(): an on/off module, whose changes
#              leave between passes without waiting for the next one.
#   echo       the driver waits for an echo, by interrupt where the board
#              allows (zintoboard::echoByInterrupt), else in the pass.
#   simulated  the simulated board's stand-in (zintoboard::SimulatedKind);
#              None for a test driver that no catalogue module names.
set(ZINTO_DRIVERS
  # template          micros  period  polled  echo  simulated
  "analog-generic.h   115     0       -       -     Analog"
  "digital-generic.h  10      0       polled  -     Digital"
  "us-ranger.h        40      0       -       echo  Ranger"
  "accelerometer.h    160     0       -       -     Accelerometer"
  "imu-9dof.h         900     0       -       -     Imu"
  "gps.h              400     1000    -       -     Gps"
  "dummy.h            30      0       -       -     None"
)

# The device runtime, beside the drivers in every sketch folder: its code,
# the report format it shares with the host, and the turn-taking it shares
# with the simulated board. Relative to the source tree's top.
set(ZINTO_RUNTIME_TEMPLATES
  firmware/Zinto.h firmware/Zinto.cpp board/wireformat.h board/turntaking.h)

get_filename_component(_zinto_top ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ZINTO_SKETCH_TEMPLATES "")
foreach(_zinto_file ${ZINTO_RUNTIME_TEMPLATES})
  list(APPEND ZINTO_SKETCH_TEMPLATES ${_zinto_top}/${_zinto_file})
endforeach()
set(ZINTO_DRIVER_ROWS "")
foreach(_zinto_row ${ZINTO_DRIVERS})
  separate_arguments(_zinto_fields UNIX_COMMAND "${_zinto_row}")
  list(LENGTH _zinto_fields _zinto_count)
  if(NOT _zinto_count EQUAL 6)
    message(FATAL_ERROR "drivers.cmake: a row needs six fields: ${_zinto_row}")
  endif()
  list(GET _zinto_fields 0 _zinto_file)
  list(GET _zinto_fields 1 _zinto_micros)
  list(GET _zinto_fields 2 _zinto_period)
  list(GET _zinto_fields 3 _zinto_polled)
  list(GET _zinto_fields 4 _zinto_echo)
  list(GET _zinto_fields 5 _zinto_simulated)
  if(NOT _zinto_micros MATCHES "^[0-9]+$" OR NOT _zinto_period MATCHES "^[0-9]+$"
     OR NOT _zinto_polled MATCHES "^(polled|-)$" OR NOT _zinto_echo MATCHES "^(echo|-)$")
    message(FATAL_ERROR "drivers.cmake: micros and period numbers, polled \"polled\" or \"-\", echo \"echo\" or "
                        "\"-\": ${_zinto_row}")
  endif()
  if(NOT EXISTS ${_zinto_top}/firmware/${_zinto_file})
    message(FATAL_ERROR "drivers.cmake: no template firmware/${_zinto_file}")
  endif()
  list(APPEND ZINTO_SKETCH_TEMPLATES ${_zinto_top}/firmware/${_zinto_file})
  foreach(_zinto_flag polled echo)
    if("${_zinto_${_zinto_flag}}" STREQUAL "${_zinto_flag}")
      set(_zinto_${_zinto_flag} true)
    else()
      set(_zinto_${_zinto_flag} false)
    endif()
  endforeach()
  string(APPEND ZINTO_DRIVER_ROWS "    {\"${_zinto_file}\", ${_zinto_micros}, ${_zinto_period}, ${_zinto_polled}, ${_zinto_echo}, "
                                  "SimulatedKind::${_zinto_simulated}},\n")
endforeach()
list(LENGTH ZINTO_DRIVERS ZINTO_DRIVER_COUNT)
