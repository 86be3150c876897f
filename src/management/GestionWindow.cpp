#include "management/GestionWindow.h"

namespace management {

RevisionIterator::~RevisionIterator() = default;

} // namespace management
