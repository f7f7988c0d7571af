# The Debian package, made by `cpack` in a build folder (scripts/package does it all).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ostrel makers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrel makers <ostrel@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://ostrel.example.org/)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pop-up translator for the selected text of any application
Ostrel lives in the notification area of an X11 desktop. Select text in any
application and press Left Ctrl + Left Alt, or click the tray icon: Ostrel
copies the selection, gives the clipboard back as it was, sends the text to
the Google Translate web service and shows the translation in a small
always-on-top pop-up window, where it can also be read aloud.
.
From a terminal, its translate and speak commands do the same for scripts.")

# dpkg-shlibdeps finds what the executable links. The HTTP and audio libraries may be opened
# at run time instead, where it can't see them, so they are named here as well; the xcb
# platform plugin is loaded by Qt, never linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libmpg123-0, libpulse0, qt6-qpa-plugins")
# The window's Tahoma-compatible font; without it a fallback family is used. In Wayland
# sessions: wl-paste reads the selection, gsettings adds GNOME's shortcut.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, wl-clipboard, libglib2.0-bin")

include(CPack)
