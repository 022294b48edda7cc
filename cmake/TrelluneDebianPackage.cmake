# `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr packs the installed layout.
# The libraries the executables link come from dpkg-shlibdeps; the Qt plug-in for TIFF images, loaded
# only at run time, is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trellune-pro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Ombrelyn)
set(CPACK_PACKAGE_CONTACT "Trellune Pro <support@trellune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Focus timer and task manager for the tray")
set(CPACK_PACKAGE_DESCRIPTION "Keep your tasks, run timed work intervals with short and long breaks, and every interval is recorded against its task.")
# The desktop entry names the executable by its full path, so the package installs where it was configured.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-image-formats-plugins)
include(CPack)
