# Install rules: the two programs in bin/, and from data/ the menu entry, icons, AppStream
# metadata, manual pages, bash completion and package documents.
include(GNUInstallDirs)

install(TARGETS pendolia-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET pendolia)
  install(TARGETS pendolia RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

add_subdirectory(${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/data)
