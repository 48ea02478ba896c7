#pragma once
// The jail database's procedures that the booking screens run through the module's stored-procedure
// components, provided for both backends:
//
//   spkvx_DeleteCheckInOutRecord (CheckInOutUniqueKey, BookNo, CheckOutTime)
//       removes one stay of the booking; RETURN_VALUE 1 when it did, 0 otherwise. The check-in
//       that made the booking (reason -1) and the check-out of its release (reason -2) stay.
//   spkvx_DeleteKeepFromRecord (DeletedByPerno, KeepFromKey, Comment, DeleteDate)
//       copies the keep-from row into KeepFromHistory with the deleting officer's number and name,
//       the comment and the date; RETURN_VALUE 1 when the row was found, 0 otherwise. Deleting the
//       row itself is the caller's next statement.
//   spkvx_ProgramUnassignJMS (Uniquekey, InmateFkey, RemovedBy, RemovedDateTime, RemovalReason)
//       ends the booking's active program assignments, recording who, when and why (Uniquekey
//       ties the ended rows); RETURN_VALUE the number of assignments ended.

// Registers them with the data layer (idempotent).
void RegisterBookingProcedures();
