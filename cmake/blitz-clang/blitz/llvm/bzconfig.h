// Debian's Blitz++ is configured for GCC alone; the same configuration serves Clang and its tools.
#include <blitz/gnu/bzconfig.h>
