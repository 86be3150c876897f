// The transfer out of a virtual base: each selected virtual record is tied to
// its source article, priced from it, brought up to date from it where the
// user may write, and written to the transfer file with a label naming its
// source.
#pragma once

#include "transfer/ArticleTransfer.h"

namespace transfer {

// TransferVirtualBaseArticles: the same arguments and result as
// TransferSelectedArticles. A cancelled run leaves no transfer file; the
// virtual records refreshed before it keep their new values.
bool TransferVirtualBaseArticles(ArticleWindowBase& window, TransferMode mode, bool fileOnly, bool focusEstimateAfter);

} // namespace transfer
