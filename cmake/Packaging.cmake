# Installing and packaging.
#
# `cmake --install` lays out the program folder in <prefix>/lib/pyrolux/ as the build
# lays it out in bin/: the programs with postprocessor/, frames/, lang/ and
# fonts/10397.ttf beside them, and installed.txt, which marks the folder as shared by
# all users (see core/program_folder.h). <prefix>/bin/ links to the programs; the
# desktop entry, the icons, the AppStream entry and the manual pages go to share/.
# `cpack` makes the Debian package of the same files (prefix /usr); its dependencies
# are worked out from the programs' libraries (dpkg-shlibdeps).

set(PYROLUX_PROGRAM_FOLDER lib/pyrolux)
set(PYROLUX_APP_ID org.pyrolux.Pyrolux)
set(PYROLUX_PACKAGE_MAINTAINER "The Pyrolux developers <packages@pyrolux.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(packaging ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging}/bin ${packaging}/man)

find_program(PYROLUX_HELP2MAN help2man)
find_program(PYROLUX_GZIP gzip)
if(NOT PYROLUX_HELP2MAN)
  message(STATUS "help2man not found: no manual pages (scripts/setup.sh installs it)")
endif()

# pyrolux_install_program(TARGET SUMMARY): installs the program into the program
# folder, links it from bin/, and makes its manual page from its --help.
function(pyrolux_install_program name summary)
  if(NOT TARGET ${name})
    return()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${PYROLUX_PROGRAM_FOLDER})
  file(CREATE_LINK ../${PYROLUX_PROGRAM_FOLDER}/${name} ${packaging}/bin/${name} SYMBOLIC)
  install(FILES ${packaging}/bin/${name} DESTINATION bin)
  set_property(GLOBAL APPEND PROPERTY PYROLUX_INSTALLED_PROGRAMS ${name})
  if(PYROLUX_HELP2MAN)
    set(page ${packaging}/man/${name}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND}
              -DHELP2MAN=${PYROLUX_HELP2MAN} -DGZIP=${PYROLUX_GZIP}
              -DPROGRAM=$<TARGET_FILE:${name}> -DOUTPUT=${page}
              -DDESCRIPTION=${summary} -DVERSION=${PROJECT_VERSION}
              "-DMANUAL=Pyrolux manual"
              -DINCLUDE=${CMAKE_SOURCE_DIR}/packaging/man/see-also.h2m
              -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS ${name} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
              ${CMAKE_SOURCE_DIR}/packaging/man/see-also.h2m
      COMMENT "Manual page of ${name}"
      VERBATIM)
    add_custom_target(${name}_manual ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION share/man/man1)
  endif()
endfunction()

# The installed programs, one a line.
pyrolux_install_program(pyrolux "turn a picture into a G-code engraving program")
pyrolux_install_program(pyrolux-gcode "make the G-code of a picture through a post-processor")
pyrolux_install_program(pyrolux-script "run post-processor code in the script host")
pyrolux_install_program(pyrolux-preview "read a G-code program back: running time, extent and a picture of the burns")

# The shipped files of the program folder. The font is a link to the system's copy
# (the package depends on fonts-dejavu-core), relative where both lie below the prefix.
install(DIRECTORY resources/postprocessor resources/frames resources/lang
        DESTINATION ${PYROLUX_PROGRAM_FOLDER}
        PATTERN ".keep" EXCLUDE)
install(FILES packaging/installed.txt DESTINATION ${PYROLUX_PROGRAM_FOLDER})
install(CODE "
  set(font \"${PYROLUX_FONT_SOURCE}\")
  set(folder \"\${CMAKE_INSTALL_PREFIX}/${PYROLUX_PROGRAM_FOLDER}/fonts\")
  # CPack installs below a staging folder, with the package's prefix after it.
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(DEFINED CPACK_PACKAGING_INSTALL_PREFIX)
    set(prefix \"\${CPACK_PACKAGING_INSTALL_PREFIX}\")
    set(folder \"\${CPACK_PACKAGING_INSTALL_PREFIX}/${PYROLUX_PROGRAM_FOLDER}/fonts\")
  endif()
  string(FIND \"\${font}\" \"\${prefix}/\" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH font \"\${folder}\" \"\${font}\")
  endif()
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PYROLUX_PROGRAM_FOLDER}/fonts/10397.ttf\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PYROLUX_PROGRAM_FOLDER}/fonts\")
  file(REMOVE \"\${link}\")
  message(STATUS \"Link: \${link} -> \${font}\")
  file(CREATE_LINK \"\${font}\" \"\${link}\" SYMBOLIC)
")

# The desktop: the menu entry (which opens JPEG and BMP files), the icon, the
# AppStream entry.
install(FILES packaging/${PYROLUX_APP_ID}.desktop DESTINATION share/applications)
install(FILES packaging/icons/${PYROLUX_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}x${size}/${PYROLUX_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
get_property(programs GLOBAL PROPERTY PYROLUX_INSTALLED_PROGRAMS)
set(PYROLUX_METAINFO_PROVIDES "")
foreach(program IN LISTS programs)
  string(APPEND PYROLUX_METAINFO_PROVIDES "    <binary>${program}</binary>\n")
endforeach()
string(STRIP "${PYROLUX_METAINFO_PROVIDES}" PYROLUX_METAINFO_PROVIDES)
string(PREPEND PYROLUX_METAINFO_PROVIDES "    ")
string(TIMESTAMP PYROLUX_RELEASE_DATE "%Y-%m-%d" UTC)  # SOURCE_DATE_EPOCH, if set
configure_file(packaging/${PYROLUX_APP_ID}.metainfo.xml.in
               ${packaging}/${PYROLUX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging}/${PYROLUX_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The package's documents: the copyright file and the changelog Debian asks for.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${packaging}/changelog
  "pyrolux (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}, packaged by the project's build (cpack).\n\n"
  " -- ${PYROLUX_PACKAGE_MAINTAINER}  ${changelog_date}\n")
execute_process(COMMAND ${PYROLUX_GZIP} -9n -c ${packaging}/changelog
                OUTPUT_FILE ${packaging}/changelog.gz)
install(FILES packaging/copyright ${packaging}/changelog.gz DESTINATION share/doc/pyrolux)

# The Debian package: pyrolux_<version>_<architecture>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pyrolux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pyrolux developers")
set(CPACK_PACKAGE_CONTACT "${PYROLUX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pyrolux.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Qt's own dialogs in Russian and German.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a picture into a G-code engraving program")
# CPack puts the summary first and indents the lines; an empty line separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Pyrolux turns a photo into a machine program that engraves it dot by dot on
a laser, milling, chiselling or nichrome pyrography machine. A JPEG or BMP
picture is prepared on screen (dots, thresholds, tone, vignette, text,
elements, rotate, crop) and written as G-code by a post-processor: a small
VBScript file that the user can edit, so that any machine can be driven.

The command-line tools pyrolux-gcode and pyrolux-script make the same G-code
for batch work and help post-processor authors.")
include(CPack)
