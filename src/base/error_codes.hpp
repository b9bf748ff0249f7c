// SPDX-License-Identifier: MIT
// What a failed system call's errno means to the user: the failure code the
// error handler shows for it, for record files and for the printer port.
#pragma once

#include "base/failure.hpp"

namespace tagger {

// errno of a record-file operation to a failure code.
Failure FileErrorCode(int err, bool writing);
// errno of a port write to a failure code.
Failure PortErrorCode(int err);

}  // namespace tagger
