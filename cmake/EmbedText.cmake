# zinto_embed_text(FILE TEMPLATE OUTPUT TEXT_VARIABLE SOURCE_VARIABLE DELIMITER)
#
# Puts the text of FILE into a C++ source: TEMPLATE (configured with @ONLY)
# holds @TEXT_VARIABLE@ inside a raw string literal closed by
# )DELIMITER", and @SOURCE_VARIABLE@ for the file's path in the project, so
# the generated file can say where to edit. Editing FILE reconfigures and
# rebuilds. A FILE holding the closing sequence would end the literal early,
# so it stops the configuration instead.
function(zinto_embed_text file template output text_variable source_variable delimiter)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(FIND "${text}" ")${delimiter}\"" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} holds the text that ends the built-in copy")
  endif()
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${file})
  set(${text_variable} "${text}")
  set(${source_variable} "${source}")
  configure_file(${template} ${output} @ONLY)
endfunction()
