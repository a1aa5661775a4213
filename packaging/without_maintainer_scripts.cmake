# Run by cpack after it has written the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack gives a package postinst and postrm scripts that run ldconfig as soon
# as a shared library lies anywhere up to one folder below /usr/lib, and it
# has no setting to leave them out. libVialtrak.so lies in the package's own
# folder, which the dynamic linker never searches: the scripts do nothing
# useful, lintian warns about them, and a postrm keeps a removed package in
# dpkg's state "rc" until it is purged. They are taken out of the control
# archive here; the rest of the package is not touched.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work ${package}.control)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ar x ${package} control.tar.gz WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -d control.tar.gz WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar -tf control.tar WORKING_DIRECTORY ${work}
                  OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]*/post(inst|rm)" scripts "${members}")
  if(scripts)
    execute_process(COMMAND tar --delete -f control.tar ${scripts} WORKING_DIRECTORY ${work}
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND gzip -9 -n control.tar WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    # Replaced in place: dpkg wants the members in their order.
    execute_process(COMMAND ar rD ${package} control.tar.gz WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${work})
endforeach()
