# Read by cpack for each generator: the .deb installs under /usr, while the
# tarball holds bin/ and share/ at its top, ready to unpack into any prefix.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
