#pragma once

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

namespace billing_home {

// Once a save of a slot's draft has landed (`saved` is the draft as it stood
// when the save began), leaves on that slot only what was added to it while
// the save ran, and no draft when nothing was.
void settleSavedDraft(BillDraftMap& drafts, int slot, const BillDraft& saved);

} // namespace billing_home
