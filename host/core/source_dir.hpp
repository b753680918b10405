#pragma once
// The repository a build was configured from, where tests and benchmarks find their
// fixtures (test servers, sandbox certificates). One generated file of the build tree
// defines it, so that the clone's folder is compiled into that file alone and every other
// object stays the same from one clone to the next (and so in the compiler cache).
namespace tavrin {
const char* source_dir();
}
