# `make install` into a scratch prefix: the program, the desktop entry, the icon and the resources arrive where
# the desktop and the program look for them, and the entry declares no file type.
# Arguments: SOURCE_DIR, BUILD_DIR, PREFIX, RESOURCES (the resources folder, relative to the prefix).
file(REMOVE_RECURSE "${PREFIX}")
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND make -C "${SOURCE_DIR}" install "BUILD_DIR=${BUILD_DIR}" "PREFIX=${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make install failed: ${result}")
endif()
foreach(installed IN ITEMS bin/quorvalen share/applications/org.quorvalen.Quorvalen.desktop
                           share/icons/hicolor/scalable/apps/org.quorvalen.Quorvalen.svg
                           "${RESOURCES}/Info.plist" "${RESOURCES}/groups.json" "${RESOURCES}/CHANGELOG.md")
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "make install did not install ${installed}")
  endif()
endforeach()
# The entry names the installed program by its path: a PATH that does not hold the prefix's bin folder (a
# ~/.local/bin made after the login) must not make the desktop skip it.
file(STRINGS "${PREFIX}/share/applications/org.quorvalen.Quorvalen.desktop" entry)
if(NOT "Exec=${PREFIX}/bin/quorvalen %U" IN_LIST entry)
  message(FATAL_ERROR "The installed entry does not start the installed program: ${entry}")
endif()
foreach(line IN LISTS entry)
  if(line MATCHES "^MimeType")
    message(FATAL_ERROR "The installed entry declares file types: ${line}")
  endif()
endforeach()
# A package is staged under DESTDIR and unpacked at PREFIX: the staging folder is no part of the path.
set(stage "${PREFIX}/stage")
execute_process(COMMAND make -C "${SOURCE_DIR}" install "BUILD_DIR=${BUILD_DIR}" "PREFIX=/opt/quorvalen"
                        "DESTDIR=${stage}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make install into a staging folder failed: ${result}")
endif()
file(STRINGS "${stage}/opt/quorvalen/share/applications/org.quorvalen.Quorvalen.desktop" staged)
if(NOT "Exec=/opt/quorvalen/bin/quorvalen %U" IN_LIST staged)
  message(FATAL_ERROR "The staged entry does not start the program where the package puts it: ${staged}")
endif()
# Without a build there is nothing to install, and make says so instead of building as root.
execute_process(COMMAND make -C "${SOURCE_DIR}" install "BUILD_DIR=${PREFIX}/no-build" "PREFIX=${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "run make build first")
  message(FATAL_ERROR "make install without a build did not refuse: ${result} ${error}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "make install installed Quorvalen into a scratch prefix")
