#include "memory.h"

#include <malloc.h>

// The C runtime's heap gives its free blocks back to Windows.
void release_free_memory() { _heapmin(); }
