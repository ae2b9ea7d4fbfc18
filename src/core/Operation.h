#pragma once
// The one shape of every command that works on the collection or the album
// table:
//
//     Outcome RunSomething(OperationContext &context, const SomethingOptions &options);
//
// The context holds what every command works with (the album table, the
// operation state, the front end); the options are the command's own, built
// from the settings in scan/OptionsFromSettings.h. The outcome tells once how
// the command ended and how many items it carried out or failed on; the front
// ends map it in one place each (the window offers a scan on NothingToDo, the
// --batch front turns it into its exit status).

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;

struct OperationContext
{
    AlbumTable &table;
    OperationState &state;
    Frontend &frontend;
};

struct Outcome
{
    enum Result {
        Done,        // ran to its end (items may have failed: see failed)
        Declined,    // a question was answered No / Cancel
        Refused,     // a precondition failed (CD volume, no start folder, a bad
                     // setting); the user was told why
        Stopped,     // the stop request ended it early
        NothingToDo, // nothing to work on: an empty table, no sheet, no albums
        Failed,      // it could not start and changed nothing (its journal
                     // cannot be written); the user was told why
    };

    Result result = Done;
    int done = 0;   // items carried out: renamed, tagged, deleted, found, rewritten
    int failed = 0; // items it could not carry out
    // Items it would not carry out and marked so for the user to see (a
    // scan's proposal that a rename run would refuse); not a failure of the
    // operation itself.
    int refused = 0;

    static Outcome Of(Result result) { return Outcome {result, 0, 0, 0}; }
    // It went to work (to its end or until stopped).
    bool Ran() const { return result == Done || result == Stopped; }
};

} // namespace cq
