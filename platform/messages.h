// The user's language for the lines on standard error. Standard output is the
// program's interface and is never translated.
#pragma once

// Takes the message category from the user's locale (never the character-type,
// numeric or time ones) and opens the program's message catalogue, in UTF-8.
void start_messages();

// The message in the user's language, or the message itself when there is none.
const char* translate(const char* message);
