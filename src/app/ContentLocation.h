#pragma once
// Where the programs find the game's content without a path compiled in: a "content" folder
// beside the program (a build tree links one there), else the installed share folder
// (../share/outpost/content from the program's folder). `--content-dir` overrides both; that
// choice is the caller's. It only looks; it reads no file of the content.

#include <filesystem>

class ContentLocation {
public:
    // The installed content, relative to the folder of the installed programs (bin/).
    static constexpr const char* kInstalled = "../share/outpost/content";
    static constexpr const char* kBeside = "content";

    // The folder of the running program, or empty when the system cannot say.
    static std::filesystem::path ProgramFolder();

    // The first of the candidates for a program in `programFolder` that is a folder; empty
    // when none is.
    static std::filesystem::path Find(const std::filesystem::path& programFolder);
};
