#pragma once

// The F5 placement's decisions, without a window in sight: which step comes
// next, what it waits for and how long, and which text ends the run. The
// editor (ProntoEdit, or a fake in the tests) is reached only through
// PlacementEditor; time comes in with each Advance.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumitel {

// Conditions: each step waits until the editor shows it has taken the last
// one. Fixed: the pauses of the first versions (1 s, 100 ms per "Delete",
// 500 ms polls, 100 ms at the end), for an editor that needs them.
enum class Pacing { Conditions, Fixed };

struct PlacementSettings {
    static constexpr int DefaultDeadlineMs = 5000;
    Pacing pacing = Pacing::Conditions;
    int deadlineMs = DefaultDeadlineMs;  // each wait's bound, with Conditions
};

// The [Placement] keys of LUMITEL.INI as read: Pacing (text) and Deadline
// (milliseconds; 0 or less, or missing, gives the default).
PlacementSettings ReadPlacementSettings(std::string_view pacing, long long deadlineMs);

// The editor's windows and controls that a run takes, in the order it
// takes them.
enum class Part {
    Properties,     // "Button Properties"
    Page,           // its property page
    SetIr,          // "Set IR" on the page
    Delete,         // "Delete" on the page
    PropertiesOk,   // IDOK of "Button Properties"
    AddIr,          // "Add IR"
    Rc56Control,    // its 1004, which opens "Define RC5/6 Code"
    SecondControl,  // its 1005
    CodeEdit,       // its 1276
    AddIrOk,        // its IDOK
    Define,         // "Define RC5/6 Code"
    DefineOk,       // its IDOK
    Count,          // not a part: how many there are, for arrays by part; stays last
};

inline constexpr std::size_t PartCount = static_cast<std::size_t>(Part::Count);

enum class Target { None, OwnProcess, Other };

enum class Post { Done, Refused, WindowGone };

// What a run asks of the world. Searches remember what they find, so that
// later calls act on it.
class PlacementEditor {
public:
    virtual ~PlacementEditor() = default;
    // Puts the code on the clipboard and reads it back: true when the
    // clipboard holds exactly the code.
    virtual bool CopyCode() = 0;
    virtual Target FindTarget() = 0;
    virtual Post DoubleClickTarget() = 0;
    virtual void Beep() = 0;
    // Searches `part` anew (its window first, where it has one); true when
    // it is there.
    virtual bool Find(Part part) = 0;
    virtual bool IsOpen(Part window) = 0;
    virtual bool IsEnabled(Part control) = 0;
    virtual Post Click(Part control) = 0;
    // EM_SETSEL over everything, then WM_PASTE, to the code field.
    virtual Post Paste() = 0;
    // True when the code field holds the code text.
    virtual bool CodeArrived() = 0;
    // True when the editor's thread answers a message at once: it is
    // taking its messages, not busy.
    virtual bool Answers(Part control) = 0;
};

struct PlacementOutcome {
    const char* text;  // one of PlacementTexts()
    bool error;
};

// Every text a run can end with, "Code set!" first. The tables of messages
// in the documents and help pages are held against this list.
std::span<const char* const> PlacementTexts();

// One run. Advance it with the time, again and again (every 20 to 50 ms):
// it does what can be done now and returns; the outcome is there once it
// returns true. Destroying it ends the run where it stands.
class PlacementRun {
public:
    static constexpr int MaxDeleteClicks = 50;

    PlacementRun(PlacementEditor& editor, const PlacementSettings& settings, bool hasCode,
                 bool hasPointer);
    ~PlacementRun();
    PlacementRun(const PlacementRun&) = delete;
    PlacementRun& operator=(const PlacementRun&) = delete;

    bool Advance(std::int64_t nowMs);
    bool Finished() const { return m_outcome.has_value(); }
    PlacementOutcome Outcome() const { return *m_outcome; }

private:
    // The steps, written once in their order as a coroutine. It runs only
    // inside Advance; each wait suspends it, and a later tick resumes it
    // once the wait is over.
    struct Sequence;
    struct Pace;
    class Waiting;
    template <typename Condition>
    class Until;
    class Found;
    class Posted;

    Sequence Run();
    // `fixed` with Fixed pacing; otherwise a look at every tick until the
    // deadline, from the next tick on (ProntoEdit has yet to see the post
    // before the wait).
    Pace Paced(const Pace& fixed) const;

    PlacementEditor& m_editor;
    PlacementSettings m_settings;
    bool m_hasCode;
    bool m_hasPointer;
    std::int64_t m_nowMs = 0;   // of the Advance that runs the sequence
    Waiting* m_wait = nullptr;  // what the suspended sequence waits for
    std::coroutine_handle<> m_sequence;
    std::optional<PlacementOutcome> m_outcome;
};

}  // namespace lumitel
