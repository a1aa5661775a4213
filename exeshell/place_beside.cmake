# Places a link to the add-in library in the launcher's folder, under the
# name the launcher looks for, unless the library is built there already.
#   cmake -DLIBRARY=<path of libVialtrak.so> -DFOLDER=<launcher's folder> -P place_beside.cmake
get_filename_component(library_folder "${LIBRARY}" DIRECTORY)
get_filename_component(library_folder "${library_folder}" REALPATH)
get_filename_component(folder "${FOLDER}" REALPATH)
if(NOT library_folder STREQUAL folder)
  file(CREATE_LINK "${LIBRARY}" "${FOLDER}/libVialtrak.so" SYMBOLIC)
endif()
