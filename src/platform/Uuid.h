#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wharfside {

// A 128-bit identifier, written as 36 upper-case characters in groups of 8-4-4-4-12.
class Uuid {
  public:
    Uuid() = default;  // the nil identifier
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A new random (version 4) identifier.
    static Uuid generate();
    // Accepts exactly the 36-character form; hexadecimal digits of either case.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    bool isNil() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::Uuid> {
    std::size_t operator()(const wharfside::Uuid& id) const noexcept;
};
