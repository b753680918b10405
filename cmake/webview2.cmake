# Microsoft's WebView2 SDK as restored by scripts/webview2-sdk: the target webview2_sdk
# (WebView2.h as a system include, so the header's MSVC pragmas pass the warning flags) and
# TAVRIN_WEBVIEW2_LOADER, the x64 WebView2Loader.dll the program loads from its own folder.
# Without the SDK, the Windows program is not built; the rest of the cross build is.
set(TAVRIN_WEBVIEW2_SDK ${PROJECT_BINARY_DIR}/webview2-sdk CACHE PATH "The restored WebView2 SDK")
if(EXISTS ${TAVRIN_WEBVIEW2_SDK}/include/WebView2.h)
  add_library(webview2_sdk INTERFACE IMPORTED)
  set_target_properties(webview2_sdk PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TAVRIN_WEBVIEW2_SDK}/include)
  set(TAVRIN_WEBVIEW2_LOADER ${TAVRIN_WEBVIEW2_SDK}/x64/WebView2Loader.dll)
  set(TAVRIN_WEBVIEW2_NOTICES ${TAVRIN_WEBVIEW2_SDK}/LICENSE.txt ${TAVRIN_WEBVIEW2_SDK}/NOTICE.txt)
else()
  message(STATUS "WebView2 SDK not restored (scripts/webview2-sdk): the Windows program is not built")
endif()
