# Installing Varnello and packaging it for Debian.
#
# The installed layout mirrors the folder layout of a portable copy: the
# program in bin/, its shipped read-only files (languages, styles, data,
# shipped profiles) in share/varnello/, which the program finds as
# ../share/varnello from its own folder. The relative names are fixed here
# and in core/appparams.cpp, so they are not taken from GNUInstallDirs.
# Desktop integration: a launcher, an AppStream file and the icon in the
# hicolor theme, all named after the application id.

set(VARNELLO_APP_ID org.varnello.Varnello)
set(VARNELLO_SHARE_DIR share/varnello)

install(TARGETS varnello RUNTIME DESTINATION bin)
# The shipped data folders are installed below VARNELLO_SHARE_DIR where the
# top-level list copies them into the build folder.

install(FILES ${CMAKE_SOURCE_DIR}/desktop/${VARNELLO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${VARNELLO_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# ---- the icon ----------------------------------------------------------------
# One drawing for every size from 24 px up and a pixel-aligned one for 16 px;
# the bitmaps are rendered from them at build time, so the SVG files stay the
# only source. The same bitmaps go into the program as resources
# (":/icons/varnello-<size>.png", ":/icons/varnello.svg") for its window icon.
find_program(VARNELLO_RSVG_CONVERT rsvg-convert)
if(NOT VARNELLO_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/setup.sh does)")
endif()
set(VARNELLO_ICON_SVG ${CMAKE_SOURCE_DIR}/desktop/icons/varnello.svg)
set(VARNELLO_ICON_SVG_SMALL ${CMAKE_SOURCE_DIR}/desktop/icons/varnello-16.svg)
set(VARNELLO_ICON_SIZES 16 24 32 48 64 128 256)
set(_icon_dir ${CMAKE_BINARY_DIR}/icons)
file(MAKE_DIRECTORY ${_icon_dir})
set(_qrc_entries "    <file alias=\"varnello.svg\">${VARNELLO_ICON_SVG}</file>\n")
foreach(_size IN LISTS VARNELLO_ICON_SIZES)
  if(_size LESS 24)
    set(_svg ${VARNELLO_ICON_SVG_SMALL})
  else()
    set(_svg ${VARNELLO_ICON_SVG})
  endif()
  set(_png ${_icon_dir}/varnello-${_size}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${VARNELLO_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${_svg}
    DEPENDS ${_svg}
    COMMENT "Rendering the ${_size} px icon"
    VERBATIM)
  string(APPEND _qrc_entries "    <file>varnello-${_size}.png</file>\n")
  install(FILES ${_png} DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME ${VARNELLO_APP_ID}.png)
endforeach()
install(FILES ${VARNELLO_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME ${VARNELLO_APP_ID}.svg)

file(CONFIGURE OUTPUT ${_icon_dir}/varnello_icons.qrc
  CONTENT "<RCC>\n  <qresource prefix=\"/icons\">\n${_qrc_entries}  </qresource>\n</RCC>\n")
qt_add_resources(_icon_resources ${_icon_dir}/varnello_icons.qrc)
# An object library whose objects go straight into every program that uses
# the windows (the program, the window tests), so the resource registers
# itself without an init call.
add_library(varnello_icons OBJECT ${_icon_resources})
target_link_libraries(varnello_icons PRIVATE Qt6::Core)
if(TARGET varnello_ui)
  target_sources(varnello_ui INTERFACE $<TARGET_OBJECTS:varnello_icons>)
else()
  target_sources(varnello PRIVATE $<TARGET_OBJECTS:varnello_icons>)
endif()

# ---- the manual page, shell completion and the package's documents -----------
# Written in packaging/; the page and the changelog are compressed at build
# time (gzip -9n: no name, no time stamp, so the same source gives the same file).
find_program(VARNELLO_GZIP gzip REQUIRED)
set(_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(STRINGS ${_pkg_src}/changelog _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^varnello \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${_changelog_head}\": "
                      "give version ${PROJECT_VERSION} an entry of its own at the top")
endif()
set(_gz_files)
foreach(_doc varnello.1 changelog)
  add_custom_command(OUTPUT ${_pkg_out}/${_doc}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_pkg_src}/${_doc} ${_pkg_out}/${_doc}
    COMMAND ${VARNELLO_GZIP} -9nf ${_pkg_out}/${_doc}
    DEPENDS ${_pkg_src}/${_doc}
    COMMENT "Compressing ${_doc}"
    VERBATIM)
  list(APPEND _gz_files ${_pkg_out}/${_doc}.gz)
endforeach()
add_custom_target(varnello_docs ALL DEPENDS ${_gz_files})
install(FILES ${_pkg_out}/varnello.1.gz DESTINATION share/man/man1)
install(FILES ${_pkg_out}/changelog.gz ${_pkg_src}/copyright DESTINATION share/doc/varnello)
install(FILES ${_pkg_src}/completion/varnello.bash DESTINATION share/bash-completion/completions RENAME varnello)
install(FILES ${_pkg_src}/completion/_varnello DESTINATION share/zsh/vendor-completions)

# ---- the Debian package -------------------------------------------------------
# bash scripts/package.sh -> build-package/varnello_<version>_<arch>.deb. Library
# dependencies come from dpkg-shlibdeps; what the program starts or loads at
# run time (the FFmpeg tools, MediaInfo, Qt's platform plugins) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnello)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnello")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "takes the audio out of video files")
# One paragraph line per list item, each under 80 columns as Debian wants;
# an empty item becomes the control file's paragraph break.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Varnello takes the audio out of video files (AVI first, but anything FFmpeg"
  "reads) for a whole batch of files at once, in its window or unattended from"
  "a script. It writes MP3, WAV, FLAC, Opus, AAC (.m4a) or Ogg Vorbis files, or"
  "copies the original audio stream out unchanged."
  ""
  "It can bring every output to one loudness, add a cover picture, write tags,"
  "split a file at its chapters and write one output per audio track. It drives"
  "the ffmpeg, ffprobe and ffplay tools and reads media facts through MediaInfo.")
set(CPACK_PACKAGE_CONTACT "Varnello developers <varnello-devel@lists.varnello.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, libmediainfo0v5, qt6-qpa-plugins")
# Qt's own dialog texts (file dialogs, message boxes) in the chosen language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
