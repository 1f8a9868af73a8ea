/*
 * Compares names by bounded length first and bytes second, so memcmp stays within the field and is
 * skipped for empty names.
 */
#include "container/ResourceEntry.h"

#include <cstring>

size_t ResourceEntry::getNameLength() const noexcept
{
    size_t length = 0;
    while (length < ResourceFormat::nameSize && name[length] != 0)
        ++length;
    return length;
}

bool ResourceEntry::hasName (const char* bytes, size_t numBytes) const noexcept
{
    return numBytes == getNameLength() && (numBytes == 0 || std::memcmp (name, bytes, numBytes) == 0);
}
