# Writes the folio(1) manual page from what the tool itself says: its --help and the help of each command.
#   cmake -DFOLIO=<path of folio> -DVERSION=<x.y.z> -DOUTPUT=<folio.1> -P FolioManPage.cmake
# The tool runs on the offscreen platform, so no display is needed.
set(ENV{QT_QPA_PLATFORM} offscreen)

# Text as roff: backslashes escaped, lines that start with a dot or a quote kept literal, minus signs kept.
function(folio_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${FOLIO} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "folio --help failed (${status})")
endif()
# The commands are the indented first words under "Commands:" (one or two words: "definition check").
string(REGEX MATCH "Commands:\n(.*)\n\nOptions:" commands_block "${help}")
string(REGEX MATCHALL "\n  [a-z]+( [a-z]+)?  " commands "\n${CMAKE_MATCH_1}")

set(page ".TH FOLIO 1 \"\" \"Folio ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nfolio \\- read, build, check and convert the files of the Folio report engine\n")
string(APPEND page ".SH SYNOPSIS\n.B folio\n.I COMMAND\n[\n.I ARGS...\n]\n.br\n.B folio help\n[\n.I COMMAND\n]\n")
folio_roff("${help}" text)
string(APPEND page ".SH DESCRIPTION\n.nf\n${text}.fi\n.SH COMMANDS\n")
foreach(command ${commands})
  string(STRIP "${command}" command)
  separate_arguments(words UNIX_COMMAND "${command}")
  execute_process(COMMAND ${FOLIO} help ${words} OUTPUT_VARIABLE command_help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "folio help ${command} failed (${status})")
  endif()
  folio_roff("${command_help}" text)
  string(APPEND page ".SS ${command}\n.nf\n${text}.fi\n")
endforeach()
string(APPEND page ".SH FILES\n.TP\n.I /usr/share/folio\nthe sample report definitions and their tables\n")
file(WRITE ${OUTPUT} "${page}")
