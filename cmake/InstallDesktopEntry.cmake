# Installs Quorvalen's desktop entry with Exec= naming the installed program by its path. `cmake --install`
# runs this, so CMAKE_INSTALL_PREFIX is the prefix asked for then; the staging folder of a package (DESTDIR) is
# where the file goes, never part of the path it names. The desktop skips an entry whose program it cannot
# find, and the PATH of a login started before ~/.local/bin existed does not hold it.
#
# Set before it runs: QUORVALEN_ENTRY_SOURCE (the entry as built), QUORVALEN_ENTRY_BINDIR and
# QUORVALEN_ENTRY_DATADIR (the install folders, relative to the prefix or absolute).
foreach(folder BINDIR DATADIR)
  set(full "${QUORVALEN_ENTRY_${folder}}")
  if(NOT IS_ABSOLUTE "${full}")
    set(full "${CMAKE_INSTALL_PREFIX}/${full}")
  endif()
  set(quorvalen_${folder} "${full}")
endforeach()

# The path as the desktop-entry rules want it: quoted only when it holds a reserved character (xdg-open takes
# the first word literally), with "%" doubled, and inside quotes '"', '`', '$' and '\' escaped, and every
# backslash escaped once more for the key file.
set(program "${quorvalen_BINDIR}/quorvalen")
string(REPLACE "%" "%%" argument "${program}")
if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\"" "\\\"" argument "${argument}")
  string(REPLACE "`" "\\`" argument "${argument}")
  string(REPLACE "$" "\\$" argument "${argument}")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  set(argument "\"${argument}\"")
endif()

file(READ "${QUORVALEN_ENTRY_SOURCE}" entry)
string(REGEX MATCH "\nExec=[^\n]*" built "${entry}")
string(REPLACE "${built}" "\nExec=${argument} %U" entry "${entry}")
get_filename_component(name "${QUORVALEN_ENTRY_SOURCE}" NAME)
set(installed "$ENV{DESTDIR}${quorvalen_DATADIR}/applications/${name}")
message(STATUS "Installing: ${installed}")
file(WRITE "${installed}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
