#pragma once

// A two-way link to a value that lives elsewhere (a model's property): read it, write it.
//
// Threads: whichever thread owns the value; the kit uses bindings on the main thread only.

#include <functional>
#include <utility>

namespace nembor {

template <class T> struct RZBinding {
    std::function<T()> get;
    std::function<void(T)> set;

    T operator()() const { return get(); }
    void operator()(T value) const { set(std::move(value)); }

    // A binding over a variable that outlives it.
    static RZBinding over(T& value) {
        return {[&value] { return value; }, [&value](T v) { value = std::move(v); }};
    }
};

} // namespace nembor
