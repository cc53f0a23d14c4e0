#pragma once
// Finds and loads one of the program's own libraries: the parts that bring many shared libraries
// of their own (the window, the HTTP client) and that a run loads only when it uses them. A
// library is looked for beside the program (a build tree) and in the installed lib folder. Once
// loaded it stays until the program ends: what it brought may leave threads and exit handlers
// behind that must not outlive their code. It knows nothing of what the entry points make.

class ProgramLibrary {
public:
    // The installed libraries, relative to the folder of the installed programs (bin/).
    static constexpr const char* kInstalled = "../lib/outpost";

    // The address of `entryPoint` in the library `fileName`, loading the library at the first
    // asking. Throws std::runtime_error naming the library when it cannot be found or loaded or
    // has no such entry point.
    static void* Entry(const char* fileName, const char* entryPoint);
};
