#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "translate/RequestProfile.h"

namespace ostrel {

// The profile that last answered, and when the list was last walked from its top.
struct RememberedProfile {
    std::string name;
    std::int64_t walkedAt = 0;  // seconds since the epoch
};

inline constexpr std::int64_t kRewalkSeconds = 24 * 60 * 60;

// The profiles of one endpoint in their order, and which of them answered last. A request
// starts with the remembered profile and goes on down the list; once a day it starts from
// the top again, so that a shape the service accepts again is taken back. Thread-safe.
//
//   ProfileRoster roster(BuiltInProfiles(ServiceEndpoint::Translation), stored, save);
//   ProfileWalk walk = roster.Walk();
//   ... send walk.order[i] until one answers ...
//   roster.Answered(walk, walk.order[i].name);
class ProfileRoster {
  public:
    using Store = std::function<void(const RememberedProfile&)>;
    using Clock = std::function<std::int64_t()>;  // seconds since the epoch

    explicit ProfileRoster(std::vector<RequestProfile> profiles, RememberedProfile remembered = {},
                           Store store = {}, Clock clock = {});

    struct Walk {
        std::vector<RequestProfile> order;
        bool fromTop = false;
        bool due = false;  // the daily walk from the top
    };
    // The profiles one request tries, in order: only the forced one when a profile is forced.
    Walk NextWalk() const;
    // The profile that answered a request; stored when it changes or a daily walk ended.
    void Answered(const Walk& walk, const std::string& name);

    // Makes every request use this profile alone, remembering nothing; false when no profile
    // has that name.
    bool Force(const std::string& name);

    const std::vector<RequestProfile>& Profiles() const { return profiles_; }
    std::string Remembered() const;
    // The profile requests start with.
    const RequestProfile& Active() const;

  private:
    std::int64_t Now() const;
    int IndexOf(const std::string& name) const;

    const std::vector<RequestProfile> profiles_;
    const Store store_;
    const Clock clock_;
    mutable std::mutex lock_;
    RememberedProfile remembered_;
    int forced_ = -1;
};

// The built-in shapes of an endpoint with nothing stored, one roster per process; for callers
// that bring no roster of their own.
ProfileRoster& BuiltInRoster(ServiceEndpoint endpoint);

// Milliseconds from now until deadline, negative once it has passed: what a walk over the
// shapes has left of its one time bound.
long MsLeft(std::chrono::steady_clock::time_point deadline);

// Where a connectivity probe looks: the host of the profile requests start with.
ServiceConfig ProbeService(const ServiceConfig& service, const ProfileRoster& roster);

}  // namespace ostrel
