/*
 * Keeps one endpoint's profile list and the name of the profile that last answered, all under one
 * mutex. NextWalk builds the order a request tries. Answered records the winner and hands changed
 * state to the store callback outside the lock. Force pins a single profile, after which nothing
 * more is remembered. Active and ProbeService report the profile a request starts with.
 */
#include "translate/ProfileRoster.h"

#include <chrono>

namespace ostrel {

ProfileRoster::ProfileRoster(std::vector<RequestProfile> profiles, RememberedProfile remembered,
                             Store store, Clock clock)
    : profiles_(std::move(profiles)),
      store_(std::move(store)),
      clock_(std::move(clock)),
      remembered_(std::move(remembered)) {}

std::int64_t ProfileRoster::Now() const {
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every caller holds lock_. The first profile with the name wins, and -1 means none has it.
int ProfileRoster::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        if (profiles_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ProfileRoster::Walk ProfileRoster::NextWalk() const {
    std::lock_guard guard(lock_);
    Walk walk;
    if (forced_ >= 0) {
        walk.order.push_back(profiles_[forced_]);
        return walk;
    }
    if (profiles_.empty()) {
        return walk;
    }
    const int start = IndexOf(remembered_.name);
    const std::int64_t age = Now() - remembered_.walkedAt;
    // A clock set back makes the age negative: walking again then costs little.
    walk.due = start > 0 && (age >= kRewalkSeconds || age < 0);
    walk.fromTop = start <= 0 || walk.due;
    const std::size_t first = walk.fromTop ? 0 : static_cast<std::size_t>(start);
    walk.order.reserve(profiles_.size());
    walk.order.push_back(profiles_[first]);
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        if (i != first) {
            walk.order.push_back(profiles_[i]);
        }
    }
    return walk;
}

void ProfileRoster::Answered(const Walk& walk, const std::string& name) {
    RememberedProfile changed;
    {
        std::lock_guard guard(lock_);
        if (forced_ >= 0) {
            return;
        }
        // Nothing is stored when the same profile answers an ordinary walk, so most requests cause
        // no write.
        if (name == remembered_.name && !walk.due) {
            return;
        }
        remembered_.name = name;
        // walkedAt moves only after a walk from the top, which restarts the daily count.
        if (walk.fromTop) {
            remembered_.walkedAt = Now();
        }
        changed = remembered_;
    }
    // The store runs after the lock is released, so a store that calls back into the roster does
    // not block on lock_.
    if (store_) {
        store_(changed);
    }
}

bool ProfileRoster::Force(const std::string& name) {
    std::lock_guard guard(lock_);
    forced_ = IndexOf(name);
    return forced_ >= 0;
}

std::string ProfileRoster::Remembered() const {
    std::lock_guard guard(lock_);
    return remembered_.name;
}

const RequestProfile& ProfileRoster::Active() const {
    static const RequestProfile kNone;
    std::lock_guard guard(lock_);
    if (forced_ >= 0) {
        return profiles_[forced_];
    }
    const int index = IndexOf(remembered_.name);
    if (index >= 0) {
        return profiles_[index];
    }
    // kNone is a static empty profile, so the returned reference stays valid even with an empty
    // list.
    return profiles_.empty() ? kNone : profiles_.front();
}

ProfileRoster& BuiltInRoster(ServiceEndpoint endpoint) {
    // Each roster is created once, on the first call, with nothing remembered, no store and the
    // system clock.
    static ProfileRoster translation(BuiltInProfiles(ServiceEndpoint::Translation));
    static ProfileRoster speech(BuiltInProfiles(ServiceEndpoint::Speech));
    return endpoint == ServiceEndpoint::Speech ? speech : translation;
}

long MsLeft(std::chrono::steady_clock::time_point deadline) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
}

ServiceConfig ProbeService(const ServiceConfig& service, const ProfileRoster& roster) {
    ServiceConfig probe = service;
    probe.baseUrl = ProfileBase(roster.Active(), service);
    return probe;
}

}  // namespace ostrel
