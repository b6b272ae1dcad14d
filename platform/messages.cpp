#include "messages.h"

// Where there is no gettext (the Windows build) messages stay as they are written.
void start_messages() {}

const char* translate(const char* message) { return message; }
