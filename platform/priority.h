#pragma once
// Windows priority classes on nice values and I/O priorities.
//   64 (idle) -> nice 19, I/O idle      0x4000 (below normal) -> nice 10, I/O best effort 7
//   32 (normal) -> nice 0, best effort 4 0x8000 (above normal) -> nice -5
//   128 (high) -> nice -10              256 (realtime) -> refused
// An unprivileged process cannot lower its nice value again, so a raise after a
// slow-down fails and gives false; the I/O priority still follows the request.

namespace plat {

enum PriorityClass : unsigned {
    IdlePriorityClass = 64,
    BelowNormalPriorityClass = 0x4000,
    NormalPriorityClass = 32,
    AboveNormalPriorityClass = 0x8000,
    HighPriorityClass = 128,
    RealtimePriorityClass = 256,
};

// Applies the class to every thread of the process (nice is per thread on Linux and
// new threads inherit the caller's). False when the class is unknown or refused, or
// when any thread could not be moved; the requested class is remembered either way.
bool setPriorityClass(unsigned priorityClass);

// The same for every thread but the calling one, which is put to the normal class: a
// window thread stays responsive while the workers slow down. Threads made later take
// the requested class when they call applyPriorityClassToThisThread.
bool setPriorityClassExceptThisThread(unsigned priorityClass);

// Moves the calling thread alone to the class, leaving the process's class as it is: for
// threads of one task that slow down while the rest of the process keeps its pace.
bool setThisThreadPriorityClass(unsigned priorityClass);

// The class last requested; NormalPriorityClass before any request.
unsigned priorityClass();

// Moves the calling thread to the class last requested. A thread inherits the values of
// the thread that made it, which need not be the process's class (a raise that was
// refused, a class changed while the thread was being made), so worker threads call
// this first thing in their body. False when the class was refused.
bool applyPriorityClassToThisThread();

} // namespace plat
