#pragma once
// The byte arrays a page's call brings beside its text: sealed memory files made by the web
// process module, one per array. A file is mapped only when sealed against shrinking, so
// that one cut short meanwhile cannot fault the host; any other is read with read().

#include <gio/gunixfdlist.h>

#include "bridge/message.hpp"

namespace tavrin::platform {

// The files' bytes, in order; none for a message without files. Fails when there are more
// files, or more bytes in all, than a call may carry, or when one cannot be read whole.
result<bridge::attached_bytes> read_attached_files(GUnixFDList* files);

}  // namespace tavrin::platform
