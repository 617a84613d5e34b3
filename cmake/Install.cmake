# The installation (cmake --install, make install) and the Debian package (make package).
# The programs, their plugins, the assistant skill and (in a build of shared libraries) their
# libraries lie together in lib/wharfside, the folder the program takes for its own (it finds
# wharfside-mcp, the skill and its plugins beside itself); bin holds links to the two programs. Beside them: the desktop entry, the icon and the manual pages.
set(WHARFSIDE_PRIVATE_FOLDER lib/wharfside)
get_property(installed_libraries GLOBAL PROPERTY WHARFSIDE_INSTALLED_LIBRARIES)
install(TARGETS wharfside wharfside-mcp RUNTIME DESTINATION ${WHARFSIDE_PRIVATE_FOLDER})
if(BUILD_SHARED_LIBS)
  install(TARGETS ${installed_libraries} LIBRARY DESTINATION ${WHARFSIDE_PRIVATE_FOLDER} NAMELINK_SKIP)
endif()
# The plugins the program loads on first use (src/plugins), in "plugins" beside it.
get_property(plugins GLOBAL PROPERTY WHARFSIDE_PLUGINS)
install(TARGETS ${plugins} LIBRARY DESTINATION ${WHARFSIDE_PRIVATE_FOLDER}/plugins)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/assistant/MCPSkills
        DESTINATION ${WHARFSIDE_PRIVATE_FOLDER}/Resources)
install(CODE [[
  foreach(program wharfside wharfside-mcp)
    set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(REMOVE "${link}")
    file(CREATE_LINK "../lib/wharfside/${program}" "${link}" SYMBOLIC)
    message(STATUS "Installing: ${link}")
  endforeach()
]])

# The desktop entry, the icons, the manual pages and the shell completion, written by the program's
# own code; the AppStream description of the program.
set(generated ${CMAKE_BINARY_DIR}/install-files)
install(FILES ${generated}/com.corvane.wharfSide.desktop DESTINATION share/applications)
install(DIRECTORY ${generated}/icons DESTINATION share)
install(FILES ${generated}/wharfside.1.gz ${generated}/wharfside-mcp.1.gz DESTINATION share/man/man1)
install(FILES ${generated}/completions/wharfside DESTINATION share/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/docs/metainfo/com.corvane.wharfSide.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${generated}/changelog.gz DESTINATION share/doc/wharfside)

# The Debian package: its dependencies are the libraries its programs, libraries and plugins link,
# as dpkg-shlibdeps finds them in the staged tree (our own libraries beside the programs), and what
# the program loads by name or starts, listed in scripts/runtime-packages.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/runtime-packages runtime_lines REGEX "^[^#]")
set(runtime_packages "")
foreach(line IN LISTS runtime_lines)
  string(REGEX REPLACE "[ \t]+" ";" names "${line}")
  list(APPEND runtime_packages ${names})
endforeach()
list(REMOVE_ITEM runtime_packages "")
list(JOIN runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# What a user wants but a minimal desktop may lack: a keyring that offers the Secret Service (pairings,
# sign-ins and keys are stored there), and a status area for the status menu's icon. The desktops'
# own panels are alternatives, so that a desktop that has one is not given another.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc, trayer | xfce4-panel | plasma-workspace | \
lxpanel | lxqt-panel | mate-panel | cinnamon | budgie-desktop | tint2 | polybar | \
gnome-shell-extension-appindicator")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${WHARFSIDE_PRIVATE_FOLDER})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wharfside)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Wharfside <${WHARFSIDE_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "extra docks for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "Wharfside keeps extra docks on an X11 desktop: borderless
windows pinned to a screen edge, or floating, that hold applications, files,
folders and widgets.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
