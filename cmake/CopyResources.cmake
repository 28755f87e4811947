# Copies the plug-in's resources into its folder for one edition:
#   cmake -DSOURCE=res -DDEST=<plug-in folder>/res -DEDITION=2.00 -P CopyResources.cmake
# Edition 1.20 names its icons tolvo.tif and tolvo_small.tif; the repository keeps them once,
# as Tolvo.tif and Tolvo_small.tif.
file(REMOVE_RECURSE "${DEST}")
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file IN LISTS files)
  set(target "${file}")
  if(EDITION STREQUAL "1.20")
    if(file STREQUAL "Tolvo.tif")
      set(target "tolvo.tif")
    elseif(file STREQUAL "Tolvo_small.tif")
      set(target "tolvo_small.tif")
    endif()
  elseif(file STREQUAL "Tolvo.tif")
    continue() # only the older edition registers the large icon
  endif()
  get_filename_component(folder "${DEST}/${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${file}" "${DEST}/${target}")
endforeach()
