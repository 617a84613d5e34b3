#pragma once

namespace wharfside {

// The range a stored number is held to where it is read: the one its settings page offers, so that
// a hand-edited or hostile file cannot make a number drive unbounded work. Read through the
// ObjectReader overloads that take one.
template <class T>
struct Range {
    T minimum;
    T maximum;

    // The nearest value inside; what is no number at all (NaN) gives the minimum.
    constexpr T clamp(T value) const {
        if (!(value >= minimum)) return minimum;
        return value > maximum ? maximum : value;
    }
    constexpr bool contains(T value) const { return value >= minimum && value <= maximum; }
};

}  // namespace wharfside
