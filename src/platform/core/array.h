#pragma once
// Designer-set arrays. Indexing is checked: an index outside the array throws std::out_of_range, which the
// engine catches and logs, so a bad designer index fails that one call and nothing else.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace gw {

template <class T>
class Array : public std::vector<T> {
public:
    using std::vector<T>::vector;
    Array() = default;
    Array(std::vector<T> v) : std::vector<T>(std::move(v)) {}

    T& operator[](std::ptrdiff_t i) { return this->at(Check(i)); }
    const T& operator[](std::ptrdiff_t i) const { return this->at(Check(i)); }
    int count() const { return static_cast<int>(this->size()); }

private:
    std::size_t Check(std::ptrdiff_t i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= this->size())
            throw std::out_of_range("index " + std::to_string(i) + " outside an array of " +
                                    std::to_string(this->size()));
        return static_cast<std::size_t>(i);
    }
};

}  // namespace gw
