#pragma once

#include <exception>
#include <string>

namespace ClipperLib {

// Raised inside the sweep and caught there; public operations report
// failure through their results instead.
class clipperException : public std::exception {
public:
    explicit clipperException(const char* description);
    ~clipperException() noexcept override;
    const char* what() const noexcept override;

private:
    std::string m_descr;
};

} // namespace ClipperLib
