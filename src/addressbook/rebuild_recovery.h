#pragma once
// Recovery of a rebuild that was stopped. Add and Delete rebuild a data
// file through the one scratch file, and while they do the owner marker
// tells whose it is and how far they got. A scratch file left over by a
// stop (Ctrl-C, a kill, a failure, a power cut) is never overwritten: its
// entries go back into the category they came from, and the scratch file
// and the marker are removed only once that is on disk. A scratch file
// whose owner cannot be told for certain is kept under the first free name
// from "ORBLEX.K00" to "ORBLEX.K99", which nothing overwrites and which
// stays readable as a data file. Either way the user is told in one
// MessageBox. Every step is durable before the next, and a stop during the
// recovery is recovered by the next one.

namespace orbilex {

// Puts back what a stopped rebuild left; the caller holds the
// AddressBookLock exclusively. True when it showed a message.
bool RecoverInterruptedRebuild();

// At start-up: the recovery, unless another copy of the program holds the
// lock (its rebuild is not stopped, only under way).
void RecoverAtStartUp();

}  // namespace orbilex
