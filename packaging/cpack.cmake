# The Debian package, made by "cmake --build BUILD --target package". Its library dependencies come
# from dpkg-shlibdeps; the Qt platform plugins and the TLS back end come with those libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva-tav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KORVA-TAV developers <dev@korva-tav.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor and configure a boat's charging system")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# https support addresses need the system's certificate authorities; the udev rule needs udev.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, udev")
# The summary above is the synopsis; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KORVA-TAV shows one or two alternator regulators, their alternators, the
battery bank and the load through the Linkora interface device on USB or
Bluetooth, reads and writes the regulators' settings, logs and plots the
telemetry and holds remote-support conversations with a technician.
.
The package holds the window (korva-tav), the command-line tool
(korva-tav-cli), the simulated Linkora (linkora-sim), the remote-support
server (korva-support-relay) and the udev rule that lets logged-in users
open the Linkora.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
