/*
 * Keeps the description in its own string, so what returns text that lives as long as the
 * exception.
 */
#include "geometry/clipper/clipperException.h"

namespace ClipperLib {

clipperException::clipperException(const char* description) : m_descr(description) {}

clipperException::~clipperException() noexcept = default;

const char* clipperException::what() const noexcept
{
    return m_descr.c_str();
}

} // namespace ClipperLib
