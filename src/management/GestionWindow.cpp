/*
 * Gives the two abstract interfaces their out-of-line virtual destructors.
 */
#include "management/GestionWindow.h"
#include "management/ManagedEstimate.h"

namespace management {

RevisionIterator::~RevisionIterator() = default;
ManagedEstimate::~ManagedEstimate() = default;

} // namespace management
