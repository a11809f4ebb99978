#pragma once

// facility_probe on a private headless sway, run as the session's user (sway refuses root): the
// copy of the probe that user can run, its options, whether its picture shows on the output
// (grim), and keys from a virtual keyboard (wtype). Sway has no keyboard of its own here, so a
// window of the probe's takes its keys from the terminal until wtype brings one.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"

namespace probe {

class SwayProbe {
  public:
    // What this machine lacks for it (a tool, root), or nullopt.
    static std::optional<std::string> missing() {
        for (const char* tool : {"sway", "wtype", "grim"})
            if (!x11_test::installed(tool)) return std::string(tool) + " is not installed";
        if (!test_support::unused_user()) return "needs root, to run sway as a regular user";
        return std::nullopt;
    }

    // Starts sway; false (with error()) when it does not come up.
    bool start() {
        user_ = test_support::unused_user();
        if (!user_) return fail("no user to run sway as");
        copy_ = copies_.copy_runnable(FACILITY_PROBE);
        if (copy_.empty()) return fail("no copy of the probe for sway's user");
        sway_ = std::make_unique<x11_test::SwaySession>(user_->uid, user_->gid);
        if (!sway_->ok()) return fail(sway_->error());
        return true;
    }
    const std::string& error() const { return error_; }

    // The probe as sway's client, drawing frames (a window shows only once it has one).
    Options options(Input input) const {
        Options options{input, {{"PROBE_FRAME_MS", "18"}}, {}};
        for (const auto& [name, value] : sway_->client_env())
            options.set_env.emplace_back(name, value);
        options.set_env.emplace_back("HOME", copies_.path().string());
        options.run_as = sway_->user();
        options.executable = copy_.string();
        return options;
    }

    // Whether the probe's 240 x 160 picture (in `colour`) shows whole on the output.
    bool picture_shown(std::uint32_t colour) const {
        const auto grab = sway_->grab();
        if (!grab) return false;
        const auto window = x11_test::find_floating_window(*grab, 240, 160);
        if (!window) return false;
        for (int y = window->picture_y; y < window->picture_y + 160; ++y)
            for (int x = window->picture_x; x < window->picture_x + 240; ++x)
                if (grab->at(x, y) != colour) return false;
        return true;
    }

    // Types keys with wtype ("-k", "Escape", ...); its exit status. wtype's virtual keyboard
    // reaches the window a moment after wtype starts: it waits first.
    int type(const std::vector<std::string>& keys) const {
        std::vector<std::string> argv = {"wtype", "-s", "300"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        return sway_->run(argv);
    }

    // A folder sway's user can read (but not write).
    const std::filesystem::path& shared_folder() const { return copies_.path(); }

    // A copy of `file` that sway's user can read and run (a library to preload, say); its path,
    // or empty.
    std::string runnable_copy(const std::filesystem::path& file) const {
        return copies_.copy_runnable(file).string();
    }

  private:
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    std::optional<test_support::UnusedUser> user_;
    test_support::SharedFolder copies_{"unicorn-probe-sway"};
    std::filesystem::path copy_;
    std::unique_ptr<x11_test::SwaySession> sway_;
    std::string error_;
};

}  // namespace probe
