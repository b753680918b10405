#pragma once
// How one prepared request becomes the options of a libcurl easy handle.

#include "http/client_config.hpp"
#include "http/curl_ptr.hpp"
#include "http/transfer.hpp"

namespace tavrin::http {

// Sets everything but the callbacks. Redirects are not followed here (see redirect.hpp). The answer is the header list, which must outlive the
// handle, as must `r` (the handle points into its body).
result<slist_ptr> configure_request(CURL* h, const network_request& r, const transfer_settings& s);

}  // namespace tavrin::http
