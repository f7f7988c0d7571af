#include "platform/linux/X11Property.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>

namespace ostrel::x11 {

PropertyValue ReadProperty(_XDisplay* display, unsigned long window, unsigned long property,
                           bool deleteAfter, std::size_t maxBytes) {
    PropertyValue value;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A first look of length 0 tells the size without moving any data.
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success) {
        return value;
    }
    if (data != nullptr) {
        XFree(data);
        data = nullptr;
    }
    if (type == None) {
        return value;
    }
    value.found = true;
    value.type = type;
    value.bits = format == 16 || format == 32 ? format : 8;
    if (after > maxBytes) {
        value.tooLarge = true;
        if (deleteAfter) {
            XDeleteProperty(display, window, property);
        }
        return value;
    }
    const long longs = static_cast<long>((after + 3) / 4);
    if (XGetWindowProperty(display, window, property, 0, longs, deleteAfter ? True : False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
        data == nullptr) {
        value.found = false;
        return value;
    }
    if (format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        value.data.resize(count * 4);
        for (unsigned long i = 0; i < count; ++i) {
            const auto item = static_cast<std::uint32_t>(items[i]);
            std::memcpy(&value.data[i * 4], &item, 4);
        }
    } else if (format == 16) {
        const short* items = reinterpret_cast<const short*>(data);
        value.data.resize(count * 2);
        for (unsigned long i = 0; i < count; ++i) {
            std::memcpy(&value.data[i * 2], &items[i], 2);
        }
    } else {
        value.data.assign(reinterpret_cast<const char*>(data), count);
    }
    XFree(data);
    return value;
}

void WriteProperty(_XDisplay* display, unsigned long window, unsigned long property,
                   unsigned long type, int bits, const char* bytes, std::size_t size) {
    if (bits == 32) {
        std::vector<long> items(size / 4);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::uint32_t item = 0;
            std::memcpy(&item, bytes + i * 4, 4);
            items[i] = static_cast<long>(item);
        }
        XChangeProperty(display, window, property, type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
    } else if (bits == 16) {
        std::vector<short> items(size / 2);
        std::memcpy(items.data(), bytes, items.size() * 2);
        XChangeProperty(display, window, property, type, 16, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
    } else {
        XChangeProperty(display, window, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(size));
    }
}

}  // namespace ostrel::x11
