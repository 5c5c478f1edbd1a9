# `make package`: the Debian package pendolia_<version>_<arch>.deb, made by CPack from the install
# rules. Its shared-library dependencies are worked out by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendolia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pendolia")
set(CPACK_PACKAGE_CONTACT "${PENDOLIA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pigeon-racing federation: qualification for exhibitions")
# The long description; CPack puts the summary above it and formats it for the control file.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pendolia decides which racing pigeons of a regional federation may enter\n"
  "the sport classes of an exhibition. It reads the season race databases\n"
  "(Jet .mdb files), applies the conditions kept in its settings, ranks the\n"
  "pigeons (Grupo D, categories A to E) or judges one pigeon (Grupo C), and\n"
  "prints certificates and race classifications and writes the text files\n"
  "of the organisers. The program speaks Spanish.\n"
  "\n"
  "pendolia-cli does every job of the windows without a display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # pendolia_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PENDOLIA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page layouts are set in Liberation Mono (the metric twin of Courier New).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Qt's own texts (standard buttons, dialogs) in Spanish.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
