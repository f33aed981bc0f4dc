#pragma once

#include <string>

namespace billing_record_id {

// The present time in microseconds since the Unix epoch, as decimal text.
// Strictly increasing within the process, so records made in the same
// microsecond never share an id. The records' readers give a record without
// an id a new one, so the ids are made here, beside the records, and not by
// the store that saves them.
std::string newId();

} // namespace billing_record_id
