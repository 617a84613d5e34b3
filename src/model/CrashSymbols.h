#pragma once

namespace wharfside::CrashSymbols {

// The symbol tables of the program and of the libraries loaded so far, mapped once from their files
// (the system reads their pages only when a crash looks at them), so that a crash report names the
// functions of its frames, those private to a file included, without allocating. Not for a signal
// handler; calling it again adds the libraries loaded since.
void load();

// Writes one line per frame, as the C library's own backtrace lines read:
// "<file>(<function>+0x<offset>) [0x<address>]", or "<file> [0x<address>]" where no function is
// known. A frame past the first is a return address: the call before it names the function. Safe in
// a signal handler.
void writeFrames(int descriptor, void* const* frames, int count);

// Gives the calling thread an alternate signal stack of its own unless it has one already, so that
// the report of a stack that overflowed on that thread can run; the stack goes with the thread. Any
// thread, also one of a library.
void ensureThreadSignalStack();

}  // namespace wharfside::CrashSymbols
