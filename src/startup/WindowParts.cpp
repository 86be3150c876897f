/*
 * A short list searched linearly by exact interface type; adding an interface again replaces its
 * part. Parts are held as bare pointers and not owned, so they must outlive their look-ups.
 */
#include "startup/WindowParts.h"

#include <algorithm>

namespace startup {

void WindowParts::add(std::type_index interface, void* part)
{
    auto found = std::ranges::find(parts_, interface, &std::pair<std::type_index, void*>::first);
    if (found != parts_.end())
        found->second = part;
    else
        parts_.emplace_back(interface, part);
}

void* WindowParts::find(std::type_index interface) const
{
    auto found = std::ranges::find(parts_, interface, &std::pair<std::type_index, void*>::first);
    return found != parts_.end() ? found->second : nullptr;
}

} // namespace startup
