#include "JsonCoding.h"

namespace wharfside {

Rect Coder<Rect>::decode(JsonView v, const CodingPath& path) {
    auto pair = [](JsonView p, const CodingPath& at, double& first, double& second) {
        if (!p.isArray() || p.size() != 2) throw DecodeError::typeMismatch(at, "a pair of numbers");
        p.forEachElement([&](std::size_t i, JsonView n) {
            (i == 0 ? first : second) = Coder<double>::decode(n, at.appending(i));
        });
    };
    if (!v.isArray() || v.size() != 2) throw DecodeError::typeMismatch(path, "CGRect");
    Rect rect;
    v.forEachElement([&](std::size_t i, JsonView p) {
        if (i == 0)
            pair(p, path.appending(i), rect.origin.x, rect.origin.y);
        else
            pair(p, path.appending(i), rect.size.width, rect.size.height);
    });
    return rect;
}

}  // namespace wharfside
