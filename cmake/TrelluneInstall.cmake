# The installed layout (GNUInstallDirs): the executables in bin; in share/trellune-pro the bundle's
# resources and the generated sounds, where Bundle looks for them from the executable's own folder,
# so that the tree works under any prefix.
include(GNUInstallDirs)
set(TRELLUNE_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/trellune-pro)

# The application's id and version come from its Info dictionary; the project's version must agree.
file(READ ${TRELLUNE_RESOURCES_DIR}/Info.plist TRELLUNE_INFO_PLIST)
function(trellune_info_string key variable)
  if(NOT TRELLUNE_INFO_PLIST MATCHES "<key>${key}</key>[ \t\r\n]*<string>([^<]+)</string>")
    message(FATAL_ERROR "resources/Info.plist has no ${key}")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
trellune_info_string(CFBundleIdentifier TRELLUNE_APP_ID)
trellune_info_string(CFBundleShortVersionString TRELLUNE_INFO_VERSION)
if(NOT TRELLUNE_INFO_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "resources/Info.plist says version ${TRELLUNE_INFO_VERSION}, the project ${PROJECT_VERSION}")
endif()

# Builds exactly what the install rules copy: `cmake --build <dir> --target trellune_installables`.
add_custom_target(trellune_installables)

# Installs an executable into bin, where it finds the shared resources as ../share/trellune-pro.
function(trellune_install_executable target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_dependencies(trellune_installables ${target})
endfunction()

install(FILES ${TRELLUNE_RESOURCES_DIR}/Info.plist ${TRELLUNE_RESOURCES_DIR}/account.plist
  ${TRELLUNE_RESOURCES_DIR}/colors.json ${TRELLUNE_RESOURCES_DIR}/hotkeys.plist
  DESTINATION ${TRELLUNE_DATA_INSTALL_DIR})
install(DIRECTORY ${TRELLUNE_RESOURCES_DIR}/Settings.bundle ${TRELLUNE_RESOURCES_DIR}/strings
  ${TRELLUNE_RESOURCES_DIR}/extension DESTINATION ${TRELLUNE_DATA_INSTALL_DIR})
