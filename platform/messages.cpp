#include "messages.h"

void start_messages() {}

const char* translate(const char* message) { return message; }
