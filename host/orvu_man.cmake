# Makes orvu's man page from its own help at build time: help2man reads "orvu --help" and
# "orvu --version", and each command's help becomes a section of its own.
# cmake -DORVU=path/to/orvu -DOUT=orvu.1 -DWORK=folder -P orvu_man.cmake
find_program(HELP2MAN help2man REQUIRED)
set(include_file ${WORK}/orvu_man.h2m)
file(WRITE ${include_file} "")
foreach(command run setup about)
  execute_process(COMMAND ${ORVU} help ${command} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  # roff: backslashes doubled, a line that starts with a dot or a quote kept as text, each
  # line as it is (.nf).
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(TOUPPER ${command} title)
  file(APPEND ${include_file} "[ORVU ${title}]\n.nf\n${text}.fi\n\n")
endforeach()
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
    "--name=runs the Lintavor module on mesh files as the Orvu host does"
    --include=${include_file} --output=${OUT} ${ORVU}
  COMMAND_ERROR_IS_FATAL ANY)
