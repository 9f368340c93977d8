// The private tree a DOS program's run stands on (see dos_emulator.h): made
// mode 700 where the host keeps the user's runtime files, removed with
// everything in it when the run is over, or by the next run when this one
// was killed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/fd.h"

namespace platform::dos::detail {

class Stage {
public:
    // `utf8_names`: the emulator reads host names as UTF-8, else as DOS's bytes.
    static std::unique_ptr<Stage> create(bool utf8_names, std::string& error);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The host directory that stands for a drive's root, made.
    std::string drive(char letter);
    // The tree's own directory, for files of the run no emulator sees; the
    // launcher's directory; a home of the run's own beside it.
    const std::string& root() const { return root_; }
    const std::string& control() const { return control_; }
    const std::string& home() const { return home_; }
    // Where a DOS path ("C:\\ROMS\\GAME.BIN", code page 437) stands in the
    // tree, with the directories on the way made; false with the reason for
    // a path that is not a drive's full path of plain names.
    bool place(std::string_view dos_path, std::string& host_path, std::string& error);
    // A file of the host copied to a path of the tree, a private copy the
    // program may do with as it likes.
    static bool copy_in(const std::string& from, const std::string& to, std::string& error);
    static bool write_file(const std::string& path, std::string_view bytes, std::string& error);

private:
    Stage(std::string root, Fd held, bool utf8_names);
    std::string host_name(std::string_view dos_name) const;
    std::string root_, control_, home_;
    Fd held_;  // the tree, locked while this run lives
    bool utf8_names_;
};

// A file the program wrote in the tree, put at `target` whole, where
// may_follow allows it: renamed there when both are on one file system, else
// copied beside it and renamed over it. A file replaced keeps its mode and
// owner; a target that is a link to a file is written through, as the
// program would have written it. False with the reason otherwise.
bool put_in_place(const std::string& staged, const std::string& target, std::string& error);

}  // namespace platform::dos::detail
