#pragma once

// The F5 placement: the code into the ProntoEdit button under the mouse
// pointer, driven from outside through ProntoEdit's own windows with posted
// mouse and edit messages; the code travels on the clipboard.
//
// A run never blocks its thread: the owner starts it, then calls Tick about
// every TickMs (from a timer on the same thread) until Tick returns true, and
// shows the outcome. Destroying the run ends it at once; nothing more is
// posted.

#include <windows.h>

#include <memory>
#include <optional>

#include "placement/placement_run.h"

namespace lumitel {

class Placement {
public:
    static constexpr UINT TickMs = 20;

    // `codeBox`: the edit control that holds the code; the copy to the
    // clipboard goes through it, so that it owns the clipboard. `pointer`:
    // where the mouse pointer was, in screen coordinates; none when it could
    // not be read.
    Placement(HWND codeBox, std::optional<POINT> pointer, const PlacementSettings& settings);
    ~Placement();
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    // Does what can be done now; true once the run has ended.
    bool Tick();
    PlacementOutcome Outcome() const { return m_run.Outcome(); }

private:
    class Editor;
    std::unique_ptr<Editor> m_editor;
    PlacementRun m_run;
};

}  // namespace lumitel
