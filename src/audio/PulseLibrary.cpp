#include "audio/PulseLibrary.h"

#include <memory>

#include "platform/linux/SharedLibrary.h"

namespace ostrel {
namespace {

constexpr char kPulsePackage[] = "libpulse0";  // ships both libraries

}  // namespace

const PulseApi* LoadPulseApi(const char* simpleSoname, const char* pulseSoname,
                             std::string* error) {
    void* simple = OpenSoname(simpleSoname, kPulsePackage, error);
    if (simple == nullptr) {
        return nullptr;
    }
    // Each function is looked up in the library that declares it, not through what the
    // other happens to load.
    void* pulse = OpenSoname(pulseSoname, kPulsePackage, error);
    if (pulse == nullptr) {
        CloseSoname(simple);
        return nullptr;
    }
    auto api = std::make_unique<PulseApi>();
    auto fromSimple = [&](const char* name, auto& function) {
        return FindFunction(simple, simpleSoname, name, function, error);
    };
    if (!fromSimple("pa_simple_new", api->simple_new) ||
        !fromSimple("pa_simple_free", api->simple_free) ||
        !fromSimple("pa_simple_write", api->simple_write) ||
        !fromSimple("pa_simple_drain", api->simple_drain) ||
        !fromSimple("pa_simple_flush", api->simple_flush) ||
        !FindFunction(pulse, pulseSoname, "pa_usec_to_bytes", api->usec_to_bytes, error)) {
        CloseSoname(pulse);
        CloseSoname(simple);
        return nullptr;
    }
    return api.release();  // kept for the process, like the libraries
}

const PulseApi* LoadedPulse(std::string* error) {
    static LoadedOnce<PulseApi> pulse;
    return pulse.Get(
        [](std::string* failure) {
            return LoadPulseApi(kPulseSimpleSoname, kPulseSoname, failure);
        },
        error);
}

}  // namespace ostrel
