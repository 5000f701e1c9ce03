# Read by cpack for each generator: the .deb installs under /usr, while the
# tarball holds bin/ and share/ at its top, ready to unpack into any prefix.
if(CPACK_GENERATOR STREQUAL "DEB")
    # Debian Policy 10.1 forbids binaries statically linked with glibc.
    if(CPACK_EMOJI_LINKS_GLIBC_STATICALLY)
        message(FATAL_ERROR "This build links emoji statically with glibc, which a .deb must not "
            "carry: make the .deb with tools/build_deb.sh")
    endif()
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
