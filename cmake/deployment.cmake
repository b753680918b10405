# Reads the deployment settings (one JSON file) and writes them into a generated header,
# so that host and client are built from the same values.
set(TAVRIN_DEPLOYMENT "${PROJECT_SOURCE_DIR}/deploy/sandbox.json" CACHE FILEPATH
    "Deployment settings: service base URLs, update endpoint and key")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVRIN_DEPLOYMENT})
file(READ ${TAVRIN_DEPLOYMENT} deployment_json)

function(deployment_value out key)
  string(JSON value ERROR_VARIABLE err GET "${deployment_json}" ${key})
  if(err)
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A value given inline, or read from a file named relative to the repository.
function(deployment_value_or_file out key file_key)
  deployment_value(value ${key})
  if(value STREQUAL "")
    deployment_value(path ${file_key})
    if(NOT path STREQUAL "")
      if(NOT IS_ABSOLUTE ${path})
        set(path ${PROJECT_SOURCE_DIR}/${path})
      endif()
      if(NOT EXISTS ${path})
        message(FATAL_ERROR "deployment: ${file_key} names ${path}, which does not exist "
                            "(run scripts/sandbox-setup for the sandbox deployment)")
      endif()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      file(READ ${path} value)
      string(STRIP "${value}" value)
    endif()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

deployment_value(TAVRIN_API_URL apiUrl)
deployment_value(TAVRIN_KRATOS_URL kratosUrl)
deployment_value(TAVRIN_POWERSYNC_URL powersyncUrl)
deployment_value(TAVRIN_UPDATE_ENDPOINT updateEndpoint)
deployment_value_or_file(TAVRIN_UPDATER_PUBKEY updaterPubkey updaterPubkeyFile)
deployment_value_or_file(TAVRIN_UPDATE_CA updateCa updateCaFile)

# Update packages announced or grown beyond this size are refused (512 MiB unless set).
deployment_value(TAVRIN_UPDATE_MAX_PACKAGE_BYTES updateMaxPackageBytes)
if(TAVRIN_UPDATE_MAX_PACKAGE_BYTES STREQUAL "")
  set(TAVRIN_UPDATE_MAX_PACKAGE_BYTES 536870912)
elseif(NOT TAVRIN_UPDATE_MAX_PACKAGE_BYTES MATCHES "^[1-9][0-9]*$"
       OR TAVRIN_UPDATE_MAX_PACKAGE_BYTES GREATER 17179869184)
  message(FATAL_ERROR "deployment ${TAVRIN_DEPLOYMENT}: updateMaxPackageBytes must be a "
                      "whole number of bytes, at most 16 GiB")
endif()
# minisign's legacy signatures (over the file instead of its hash) only when the
# deployment says so.
deployment_value(allow_legacy updateAllowLegacySignatures)
if(allow_legacy STREQUAL "ON")
  set(TAVRIN_UPDATE_ALLOW_LEGACY true)
elseif(allow_legacy STREQUAL "" OR allow_legacy STREQUAL "OFF")
  set(TAVRIN_UPDATE_ALLOW_LEGACY false)
else()
  message(FATAL_ERROR "deployment ${TAVRIN_DEPLOYMENT}: updateAllowLegacySignatures must be "
                      "true or false")
endif()

foreach(required TAVRIN_API_URL TAVRIN_KRATOS_URL TAVRIN_POWERSYNC_URL TAVRIN_UPDATE_ENDPOINT
                 TAVRIN_UPDATER_PUBKEY)
  if("${${required}}" STREQUAL "")
    message(FATAL_ERROR "deployment ${TAVRIN_DEPLOYMENT}: ${required} is missing")
  endif()
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/cmake/deployment.hpp.in
               ${PROJECT_BINARY_DIR}/generated/deployment.hpp @ONLY)
