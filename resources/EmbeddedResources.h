#pragma once

// The factory catalogue and presets compiled into the program; the source behind these
// declarations is generated at build time from the files in resources/factory.

namespace wrenfield
{
extern const int embeddedResourceCount;

// Index for index: the resource name (the file name with "." turned into "_") and the file name.
extern const char* const embeddedResourceNames[];
extern const char* const embeddedOriginalFileNames[];

// The bytes of a resource, followed by one zero byte the size does not count; null with size 0
// for a null, empty or unknown name.
const char* findEmbeddedResource (const char* resourceName, int& size) noexcept;
} // namespace wrenfield
