// Checks the files and folders a command line names before the game creates or opens any
// of them, so that a command line that is refused leaves everything as it was:
// - --log-file: the log is only ever appended to. It may be a new file in a folder the
//   game may write, an existing text file or a character device (/dev/null, a terminal);
//   never a file of the preference store (the store, its journal, its moved-aside copies),
//   a file in the cache folder, a folder, a pipe or socket, or a file holding binary data.
// - --screenshot: written at exit, replacing the file. It may be a new file in a folder
//   the game may write, or an existing PNG (or empty file); never a store or cache file.
// - --frame-times: written at exit, replacing the file: a new file, or an existing text
//   file; never a store or cache file.
// - --data-dir: a folder the game may write, or a path where one can be created.
// - --log-file, --script, --screenshot and --frame-times name different files.
// --script is checked by loading it (InputScript::Load), which reads it only.
// Symbolic links are followed: a link to the store is the store.
#pragma once

#include "platform/app/LaunchOptions.h"

#include <filesystem>
#include <string>

namespace quodra {

class LaunchFileCheck {
public:
    // Where the game keeps its own files in this run.
    struct GameFiles {
        std::filesystem::path store;        // the preference store's file
        std::filesystem::path cacheFolder;  // downloaded content
    };

    // "" when the named files may be used; otherwise one line naming the flag, the file
    // and what is wrong, for the command line's refusal.
    static std::string Check(const LaunchOptions& options, const GameFiles& game);
};

}  // namespace quodra
