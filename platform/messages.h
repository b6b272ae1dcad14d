// The user's language for the lines on standard error. Standard output is the
// program's interface and is never translated.
#pragma once

// Takes the message and character-type categories from the user's locale (never the
// numeric or time ones) and opens the program's message catalogue.
void start_messages();

// The message in the user's language, or the message itself when there is none.
const char* translate(const char* message);
