# Install rules shared by every command the project installs.
include(GNUInstallDirs)

set(EMOJI_ZSH_COMPLETION_DIR "" CACHE STRING
    "Where zsh completion goes, relative to the prefix. Empty: share/zsh/vendor-completions \
for the prefix /usr (on Debian's fpath, as site-functions is not) and \
share/zsh/site-functions for any other prefix")

# Installs the program TARGET into bin/. A stripped install (cpack strips)
# also drops the compilers' .comment notes, as Debian's own packages do.
function(emoji_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endfunction()

# Installs FILE (relative to the source directory) into DESTINATION as
# FILE's name plus .gz, compressed with gzip -9n: no name or time stamp in
# the header, so the bytes depend on the contents alone. Where FILE.in
# stands in the source directory, FILE is made from it first, with
# @PROJECT_VERSION@ filled in, at the same place in the build tree: so the
# version is written once, in project().
function(emoji_install_gzipped file destination)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file}.in)
        configure_file(${file}.in ${CMAKE_CURRENT_BINARY_DIR}/${file} @ONLY)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${file})
    else()
        set(source ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
    get_filename_component(name ${file} NAME)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${destination}/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND gzip -9nf ${copy}
        DEPENDS ${source}
        VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip_${destination}/${name}" target)
    add_custom_target(${target} ALL DEPENDS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

# A man page goes in compressed, as Debian requires and man reads everywhere.
# PAGE is relative to the source directory, e.g. man/emoji.1 (made from
# man/emoji.1.in).
function(emoji_install_man_page page)
    string(REGEX MATCH "[1-9]$" section ${page})
    emoji_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# Completion for COMMAND from its bash, zsh (_COMMAND) and fish files, each
# where that shell looks for it.
function(emoji_install_completion command bash_file zsh_file fish_file)
    install(FILES ${bash_file}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${command})
    install(FILES ${fish_file}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d RENAME ${command}.fish)
    if(EMOJI_ZSH_COMPLETION_DIR)
        install(FILES ${zsh_file} DESTINATION ${EMOJI_ZSH_COMPLETION_DIR})
    else()
        emoji_install_by_prefix(${zsh_file} share/zsh/vendor-completions share/zsh/site-functions)
    endif()
endfunction()

# Installs FILE into USR_DESTINATION when the prefix is /usr and into
# OTHER_DESTINATION (if given) for any other prefix, under NAME (default:
# FILE's own). The prefix is known only when installing: cpack installs with
# /usr for the .deb, and cmake --install may be given any --prefix.
function(emoji_install_by_prefix file usr_destination other_destination)
    get_filename_component(file ${file} ABSOLUTE)
    get_filename_component(name ${file} NAME)
    if(ARGC GREATER 3)
        set(name ${ARGV3})
    endif()
    install(CODE "
        if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/*$\")
            set(emoji_destination \"${usr_destination}\")
        else()
            set(emoji_destination \"${other_destination}\")
        endif()
        if(emoji_destination)
            file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${emoji_destination}\" TYPE FILE
                FILES \"${file}\" RENAME \"${name}\")
        endif()")
endfunction()
