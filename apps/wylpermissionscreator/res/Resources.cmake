# The program's built-in files in the order its start-up registers them:
# <resource-name> <file> pairs in WYLPC_RESOURCES. Included by the program and
# by the tests that load the real icons and faces.
set(WYLPC_RESOURCES "")
foreach(icon
    statusError@2x statusWarning@2x statusInfo@2x statusQuestion@2x statusPrivate@2x
    infoframe_success@2x infoframe_warning@2x infoframe_error@2x infoframe_locked@2x
    infoframe_notify@2x infoframe_preference@2x infoframe_default@2x
    accept@2x deny@2x prompt@2x entryup@2x entrydown@2x
    user@2x group@2x global@2x guest@2x noguest@2x wylpermissionscreator)
  list(APPEND WYLPC_RESOURCES "${icon}.png" ${CMAKE_CURRENT_LIST_DIR}/${icon}.png)
endforeach()
foreach(face helv15 helvB15)
  list(APPEND WYLPC_RESOURCES "${face}.gz" ${CMAKE_CURRENT_LIST_DIR}/${face}.gz)
endforeach()
