#pragma once

#include <cstddef>
#include <string>

struct _XDisplay;

namespace ostrel::x11 {

// A window property as bytes: items of 8, 16 or 32 bits, the 32-bit ones packed 4 bytes each
// (Xlib hands them out as longs).
struct PropertyValue {
    bool found = false;
    bool tooLarge = false;
    unsigned long type = 0;
    int bits = 8;
    std::string data;
};

// Reads the whole property; one over maxBytes is not read (tooLarge). Deletes it afterwards
// when asked, whatever its size.
PropertyValue ReadProperty(_XDisplay* display, unsigned long window, unsigned long property,
                           bool deleteAfter, std::size_t maxBytes);

// Replaces the property with `size` bytes of items of `bits` bits.
void WriteProperty(_XDisplay* display, unsigned long window, unsigned long property,
                   unsigned long type, int bits, const char* bytes, std::size_t size);

}  // namespace ostrel::x11
