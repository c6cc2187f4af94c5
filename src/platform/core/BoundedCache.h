#pragma once

// A small thread-safe table of values made on demand (drawn pictures, decoded files) that empties
// itself whole when it grows past a bound, instead of tracking use. The lock is held only for one
// lookup or one store; making a value happens outside it, so two threads may make the same value
// at once and the later store wins.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace nembor {

template <class Key, class Value, class Hash = std::hash<Key>> class BoundedCache {
public:
    explicit BoundedCache(std::size_t bound) : limit(bound) {}

    BoundedCache(const BoundedCache&) = delete;
    BoundedCache& operator=(const BoundedCache&) = delete;

    std::optional<Value> lookup(const Key& key) const {
        const std::lock_guard guard(lock);
        const auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }

    // Empties the whole table first when it already holds more than the bound.
    void store(const Key& key, Value value) {
        const std::lock_guard guard(lock);
        if (values.size() > limit) values.clear();
        values.insert_or_assign(key, std::move(value));
    }

    // The value for the key, made by `make` (returning std::optional<Value>) on a miss and stored
    // when made; nothing is stored when `make` gives nothing.
    template <class Make> std::optional<Value> lookupOrMake(const Key& key, Make&& make) {
        if (auto hit = lookup(key)) return hit;
        std::optional<Value> made = std::forward<Make>(make)();
        if (made) store(key, *made);
        return made;
    }

    std::size_t count() const {
        const std::lock_guard guard(lock);
        return values.size();
    }

    void clear() {
        const std::lock_guard guard(lock);
        values.clear();
    }

    std::size_t bound() const { return limit; }

private:
    const std::size_t limit;
    mutable std::mutex lock;
    std::unordered_map<Key, Value, Hash> values; // guarded by lock
};

} // namespace nembor
