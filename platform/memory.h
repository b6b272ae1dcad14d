// The process's memory as the system sees it.
#pragma once

// Gives memory freed during start-up (decoded images, file reading) back to the system.
void release_free_memory();
