// Standard input, output and error as a desktop program needs them.
#pragma once

// Opens /dev/null on any of descriptors 0 to 2 that a launcher left closed, so that no
// file or connection opened later takes that number: a printed line would otherwise
// land in the X connection. Call it before anything else opens a file.
void keep_standard_streams_open();

// A closed pipe on standard output is nothing to stop for: SIGPIPE is ignored and the
// failed write is simply dropped.
void ignore_closed_pipes();
