#include "placement/placement_run.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "telegram/text_format.h"

namespace lumitel {
namespace {

// The outcomes, in English in both user-interface languages.
constexpr char CodeSet[] = "Code set!";
constexpr char NoCode[] = "No IR code available!";
constexpr char NoClipboard[] =
    "The code could not be put on the clipboard. Nothing was clicked; please try again.";
constexpr char NoPointer[] = "The mouse pointer's position cannot be read. Nothing was clicked.";
constexpr char NoWindowBelowCursor[] = "No window below the cursor!";
constexpr char OverLumitel[] =
    "The mouse pointer is over Lumitel itself. Nothing was clicked: point at a ProntoEdit "
    "button and press F5 again.";
constexpr char PostRefused[] =
    "ProntoEdit does not accept messages from Lumitel. Start both programs at the same "
    "rights level (both as administrator, or neither) and try again.";
constexpr char WindowGone[] = "A ProntoEdit window closed during the placement!";
constexpr char DeleteStaysEnabled[] = "The 'Delete' button is still enabled after 50 clicks!";
static_assert(PlacementRun::MaxDeleteClicks == 50, "the text above names the bound");
constexpr char DeleteNotTaken[] = "ProntoEdit did not take the 'Delete' click in time!";
constexpr char CodeNotArrived[] = "The code did not arrive in the code field (1276) of 'Add IR'!";
constexpr char AddIrStaysOpen[] = "'Add IR' is still open after its 'OK'!";

// What a run says when a part is not there, in the order of Part.
struct PartText {
    Part part;
    const char* missing;
};

constexpr PartText PartTexts[] = {
    {Part::Properties, "No Property Window available!"},
    {Part::Page, "No Property Add Window available!"},
    {Part::SetIr, "No 'Set IR' button available!"},
    {Part::Delete, "No 'Delete' button available!"},
    {Part::PropertiesOk, "No 'OK' button in 'Button Properties' available!"},
    {Part::AddIr, "No 'Add IR' button available!"},
    {Part::Rc56Control, "No 'RC5/6' control (1004) in 'Add IR' available!"},
    {Part::SecondControl, "No control 1005 in 'Add IR' available!"},
    {Part::CodeEdit, "No code field (1276) in 'Add IR' available!"},
    {Part::AddIrOk, "No 'OK' button in 'Add IR' available!"},
    {Part::Define, "No 'Define RC5/6' button available!"},
    {Part::DefineOk, "No 'OK' button in 'Define RC5/6 Code' available!"},
};

constexpr bool InPartOrder() {
    for (std::size_t i = 0; i < std::size(PartTexts); ++i) {
        if (static_cast<std::size_t>(PartTexts[i].part) != i) return false;
    }
    return true;
}
static_assert(std::size(PartTexts) == PartCount && InPartOrder(),
              "one text for each part, in the order of Part");

const char* MissingText(Part part) { return PartTexts[static_cast<std::size_t>(part)].missing; }

// PlacementTexts: the run's own texts, then the parts'.
constexpr const char* RunTexts[] = {
    CodeSet,        NoCode,         NoClipboard, NoPointer,          NoWindowBelowCursor,
    OverLumitel,    PostRefused,    WindowGone,  DeleteStaysEnabled, DeleteNotTaken,
    CodeNotArrived, AddIrStaysOpen,
};
constexpr auto AllTexts = [] {
    std::array<const char*, std::size(RunTexts) + PartCount> texts{};
    auto next = std::copy(std::begin(RunTexts), std::end(RunTexts), texts.begin());
    for (const PartText& text : PartTexts) *next++ = text.missing;
    return texts;
}();

// The pauses of Fixed pacing.
constexpr std::int64_t PropertiesDelayMs = 1000;
constexpr std::int64_t DeleteIntervalMs = 100;
constexpr std::int64_t PollIntervalMs = 500;
constexpr int PollRetries = 10;  // after the first search
constexpr std::int64_t FinalDelayMs = 100;
// With Conditions: a click on "Delete" counts as taken once the editor's
// thread has answered twice, on two ticks after the click, so it has been
// back at its messages with time between.
constexpr int AnswersAfterDelete = 2;

// What each wait for windows needs there, in the order it searches them.
constexpr Part ButtonProperties[] = {Part::Properties, Part::Page, Part::SetIr, Part::Delete,
                                     Part::PropertiesOk};
constexpr Part AddIr[] = {Part::AddIr, Part::Rc56Control, Part::SecondControl, Part::CodeEdit,
                          Part::AddIrOk};
constexpr Part DefineRc56Code[] = {Part::Define, Part::DefineOk};

constexpr PlacementOutcome Failure(const char* text) { return {text, true}; }

// Taken: "Delete" is disabled, or the editor has answered on enough ticks
// since the click.
auto DeleteTaken(PlacementEditor& editor, std::int64_t clickMs) {
    return [&editor, answers = 0, lastProbeMs = clickMs](std::int64_t nowMs) mutable {
        if (!editor.IsEnabled(Part::Delete)) return true;
        if (nowMs <= lastProbeMs) return false;
        lastProbeMs = nowMs;
        answers = editor.Answers(Part::Delete) ? answers + 1 : 0;
        return answers == AnswersAfterDelete;
    };
}

}  // namespace

std::span<const char* const> PlacementTexts() { return AllTexts; }

PlacementSettings ReadPlacementSettings(std::string_view pacing, long long deadlineMs) {
    PlacementSettings settings;
    if (EqualsNoCase(pacing, "fixed")) settings.pacing = Pacing::Fixed;
    // Ten minutes are more than any editor needs; a larger value is taken as that.
    if (deadlineMs > 0) settings.deadlineMs = static_cast<int>(std::min(deadlineMs, 600000LL));
    return settings;
}

// When a wait looks at what it waits for, and when it gives up.
struct PlacementRun::Pace {
    bool atOnce = false;           // the first look in the tick the wait begins, not the next
    bool looks = true;             // false: a pause, which lets only the time pass
    std::int64_t firstMs = 0;      // no look sooner after the wait began
    std::int64_t everyMs = 0;      // between the looks' times; 0: a look at every tick
    int maxLooks = 0;              // gives up after so many; 0: no such bound
    std::int64_t deadlineMs = -1;  // gives up on a look this long after the beginning; -1: never

    // Conditions pacing: a look at every tick until the deadline.
    static constexpr Pace EachTick(std::int64_t deadlineMs) { return {.deadlineMs = deadlineMs}; }
    static constexpr Pace EachTickAtOnce(std::int64_t deadlineMs) {
        return {.atOnce = true, .deadlineMs = deadlineMs};
    }
    // Fixed pacing's ways: one look after a pause; a look at once and then
    // more, 500 ms apart; a pause alone; no wait at all.
    static constexpr Pace OneLookAfter(std::int64_t ms) { return {.firstMs = ms, .maxLooks = 1}; }
    static constexpr Pace Polls() {
        return {.atOnce = true, .everyMs = PollIntervalMs, .maxLooks = 1 + PollRetries};
    }
    static constexpr Pace Pause(std::int64_t ms) { return {.looks = false, .firstMs = ms}; }
    static constexpr Pace NoWait() { return {.atOnce = true, .looks = false}; }
};

struct PlacementRun::Sequence {
    struct promise_type {
        // A member coroutine's promise is made with its object.
        explicit promise_type(PlacementRun& owner) : run(owner) {}
        Sequence get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        // The first Advance starts it; the run destroys it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(PlacementOutcome outcome) { run.m_outcome = outcome; }
        void unhandled_exception() { throw; }

        PlacementRun& run;
    };

    std::coroutine_handle<promise_type> handle;
};

// A wait, as the sequence awaits it: looked at once if its pace says so,
// then at each Advance until what it waits for is there or it gives up with
// the text of what is not.
class PlacementRun::Waiting {
public:
    explicit Waiting(const Pace& pace) : m_pace(pace) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Sequence::promise_type> sequence) {
        m_run = &sequence.promise().run;
        m_startMs = m_run->m_nowMs;
        m_run->m_wait = this;
        return !(m_pace.atOnce && Look());
    }
    void await_resume() noexcept { m_run->m_wait = nullptr; }

    // This tick's look, where one is due: true when the sequence goes on.
    bool Look() {
        const std::int64_t nowMs = m_run->m_nowMs;
        const std::int64_t elapsedMs = nowMs - m_startMs;
        if (elapsedMs < m_pace.firstMs + m_looks * m_pace.everyMs) return false;
        if (!m_pace.looks) return true;
        ++m_looks;
        const char* unmet = Unmet(nowMs);
        if (unmet == nullptr) return true;
        if ((m_pace.maxLooks > 0 && m_looks == m_pace.maxLooks) ||
            (m_pace.deadlineMs >= 0 && elapsedMs >= m_pace.deadlineMs)) {
            m_run->m_outcome = Failure(unmet);
        }
        return false;
    }

protected:
    ~Waiting() = default;
    PlacementEditor& Editor() const { return m_run->m_editor; }
    // Null when what the wait is for is there; otherwise the text that ends
    // the run if the wait gives up now.
    virtual const char* Unmet(std::int64_t nowMs) = 0;

private:
    Pace m_pace;
    PlacementRun* m_run = nullptr;
    std::int64_t m_startMs = 0;
    int m_looks = 0;
};

// Until `condition` holds; `failure` when the wait gives up.
template <typename Condition>
class PlacementRun::Until final : public Waiting {
public:
    Until(Condition condition, const char* failure, const Pace& pace)
        : Waiting(pace), m_condition(condition), m_failure(failure) {}

private:
    const char* Unmet(std::int64_t nowMs) override {
        return m_condition(nowMs) ? nullptr : m_failure;
    }

    Condition m_condition;
    const char* m_failure;
};

// Until every one of `parts` is there, searched anew at each look in their
// order; the text of the first one missing when the wait gives up.
class PlacementRun::Found final : public Waiting {
public:
    Found(std::span<const Part> parts, const Pace& pace) : Waiting(pace), m_parts(parts) {}

private:
    const char* Unmet(std::int64_t) override {
        for (Part part : m_parts) {
            if (!Editor().Find(part)) return MissingText(part);
        }
        return nullptr;
    }

    std::span<const Part> m_parts;
};

// A post to the editor: the sequence goes on once it is done; a refused one
// ends the run there.
class PlacementRun::Posted {
public:
    explicit Posted(Post post) : m_post(post) {}

    bool await_ready() const noexcept { return m_post == Post::Done; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> sequence) const {
        sequence.promise().run.m_outcome =
            Failure(m_post == Post::Refused ? PostRefused : WindowGone);
    }
    void await_resume() const noexcept {}

private:
    Post m_post;
};

PlacementRun::PlacementRun(PlacementEditor& editor, const PlacementSettings& settings, bool hasCode,
                           bool hasPointer)
    : m_editor(editor), m_settings(settings), m_hasCode(hasCode), m_hasPointer(hasPointer) {
    m_sequence = Run().handle;
}

PlacementRun::~PlacementRun() { m_sequence.destroy(); }

bool PlacementRun::Advance(std::int64_t nowMs) {
    if (Finished()) return true;
    m_nowMs = nowMs;
    // No wait yet: the sequence has still to start.
    if (m_wait == nullptr || m_wait->Look()) m_sequence.resume();
    return Finished();
}

PlacementRun::Pace PlacementRun::Paced(const Pace& fixed) const {
    return m_settings.pacing == Pacing::Fixed ? fixed : Pace::EachTick(m_settings.deadlineMs);
}

PlacementRun::Sequence PlacementRun::Run() {
    // With nothing to paste, ProntoEdit's codes would be deleted for nothing.
    if (!m_hasCode) co_return Failure(NoCode);
    // Another program may hold the clipboard for a moment.
    co_await Until([this](std::int64_t) { return m_editor.CopyCode(); }, NoClipboard,
                   Pace::EachTickAtOnce(m_settings.deadlineMs));

    if (!m_hasPointer) co_return Failure(NoPointer);
    switch (m_editor.FindTarget()) {
        case Target::None:
            co_return Failure(NoWindowBelowCursor);
        case Target::OwnProcess:
            co_return Failure(OverLumitel);
        case Target::Other:
            break;
    }
    co_await Posted(m_editor.DoubleClickTarget());
    m_editor.Beep();

    // ProntoEdit may make the children a moment after the window.
    co_await Found(ButtonProperties, Paced(Pace::OneLookAfter(PropertiesDelayMs)));

    // The button's old codes are gone once ProntoEdit disables "Delete".
    for (int clicks = 0; m_editor.IsEnabled(Part::Delete); ++clicks) {
        if (clicks == MaxDeleteClicks) co_return Failure(DeleteStaysEnabled);
        co_await Posted(m_editor.Click(Part::Delete));
        co_await Until(DeleteTaken(m_editor, m_nowMs), DeleteNotTaken,
                       Paced(Pace::Pause(DeleteIntervalMs)));
    }
    co_await Posted(m_editor.Click(Part::SetIr));

    co_await Found(AddIr, Paced(Pace::Polls()));
    co_await Posted(m_editor.Click(Part::Rc56Control));
    co_await Found(DefineRc56Code, Paced(Pace::Polls()));
    co_await Posted(m_editor.Click(Part::DefineOk));

    co_await Posted(m_editor.Click(Part::SecondControl));
    co_await Posted(m_editor.Paste());
    // Fixed pacing never read the paste back.
    co_await Until([this](std::int64_t) { return m_editor.CodeArrived(); }, CodeNotArrived,
                   Paced(Pace::NoWait()));
    co_await Posted(m_editor.Click(Part::AddIrOk));
    co_await Posted(m_editor.Click(Part::PropertiesOk));

    // Its OK closes "Add IR"; Fixed pacing only paused before the outcome.
    co_await Until([this](std::int64_t) { return !m_editor.IsOpen(Part::AddIr); }, AddIrStaysOpen,
                   Paced(Pace::Pause(FinalDelayMs)));
    co_return PlacementOutcome{CodeSet, false};
}

}  // namespace lumitel
