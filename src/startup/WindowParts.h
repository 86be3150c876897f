// The parts of an estimate window filed by the interface each answers.
#pragma once

#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace startup {

// Filled by the window as it makes its parts; a look-up of an interface no
// part answers gives null.
class WindowParts {
public:
    template <class Interface> void Add(Interface& part) { add(typeid(Interface), static_cast<void*>(&part)); }
    template <class Interface> Interface* Find() const { return static_cast<Interface*>(find(typeid(Interface))); }

private:
    void add(std::type_index interface, void* part);
    void* find(std::type_index interface) const;

    std::vector<std::pair<std::type_index, void*>> parts_;
};

} // namespace startup
