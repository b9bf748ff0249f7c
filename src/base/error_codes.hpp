// SPDX-License-Identifier: MIT
// What a failed system call's errno means to the user: the failure code the
// error handler shows for it, for record files and for the printer port.
#pragma once

namespace tagger {

// errno of a record-file operation to a failure code.
int FileErrorCode(int err, bool writing);
// errno of a port write to a failure code.
int PortErrorCode(int err);

}  // namespace tagger
