#include "placement/placement_run.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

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
constexpr char NoPropertyWindow[] = "No Property Window available!";
constexpr char NoPropertyPage[] = "No Property Add Window available!";
constexpr char NoSetIr[] = "No 'Set IR' button available!";
constexpr char NoDelete[] = "No 'Delete' button available!";
constexpr char NoPropertiesOk[] = "No 'OK' button in 'Button Properties' available!";
constexpr char DeleteStaysEnabled[] = "The 'Delete' button is still enabled after 50 clicks!";
static_assert(PlacementRun::MaxDeleteClicks == 50, "the text above names the bound");
constexpr char DeleteNotTaken[] = "ProntoEdit did not take the 'Delete' click in time!";
constexpr char NoAddIr[] = "No 'Add IR' button available!";
constexpr char NoRc56Control[] = "No 'RC5/6' control (1004) in 'Add IR' available!";
constexpr char NoSecondControl[] = "No control 1005 in 'Add IR' available!";
constexpr char NoCodeEdit[] = "No code field (1276) in 'Add IR' available!";
constexpr char NoAddIrOk[] = "No 'OK' button in 'Add IR' available!";
constexpr char NoDefine[] = "No 'Define RC5/6' button available!";
constexpr char NoDefineOk[] = "No 'OK' button in 'Define RC5/6 Code' available!";
constexpr char CodeNotArrived[] = "The code did not arrive in the code field (1276) of 'Add IR'!";
constexpr char AddIrStaysOpen[] = "'Add IR' is still open after its 'OK'!";

const char* MissingText(Part part) {
    switch (part) {
        case Part::Properties:
            return NoPropertyWindow;
        case Part::Page:
            return NoPropertyPage;
        case Part::SetIr:
            return NoSetIr;
        case Part::Delete:
            return NoDelete;
        case Part::PropertiesOk:
            return NoPropertiesOk;
        case Part::AddIr:
            return NoAddIr;
        case Part::Rc56Control:
            return NoRc56Control;
        case Part::SecondControl:
            return NoSecondControl;
        case Part::CodeEdit:
            return NoCodeEdit;
        case Part::AddIrOk:
            return NoAddIrOk;
        case Part::Define:
            return NoDefine;
        case Part::DefineOk:
            return NoDefineOk;
    }
    return NoPropertyWindow;
}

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

}  // namespace

PlacementSettings ReadPlacementSettings(std::string_view pacing, long long deadlineMs) {
    PlacementSettings settings;
    std::string lower(pacing);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "fixed") settings.pacing = Pacing::Fixed;
    // Ten minutes are more than any editor needs; a larger value is taken as that.
    if (deadlineMs > 0) settings.deadlineMs = static_cast<int>(std::min(deadlineMs, 600000LL));
    return settings;
}

PlacementRun::PlacementRun(PlacementEditor& editor, const PlacementSettings& settings, bool hasCode,
                           bool hasPointer)
    : m_editor(editor), m_settings(settings), m_hasCode(hasCode), m_hasPointer(hasPointer) {}

bool PlacementRun::Advance(std::int64_t nowMs) {
    while (!Finished() && Do(nowMs)) {
    }
    return Finished();
}

void PlacementRun::Enter(Step step, std::int64_t nowMs) {
    m_step = step;
    m_stepStart = nowMs;
    m_polls = 0;
}

bool PlacementRun::Posted(Post post) {
    if (post == Post::Refused) Fail(PostRefused);
    if (post == Post::WindowGone) Fail(WindowGone);
    return post == Post::Done;
}

const char* PlacementRun::Missing(std::initializer_list<Part> parts) {
    for (Part part : parts) {
        if (!m_editor.Find(part)) return MissingText(part);
    }
    return nullptr;
}

bool PlacementRun::PollDue(std::int64_t nowMs) const {
    return nowMs - m_stepStart >= m_polls * PollIntervalMs;
}

bool PlacementRun::PollsLeft() const { return m_polls <= PollRetries; }

bool PlacementRun::Polled(std::initializer_list<Part> parts, std::int64_t nowMs) {
    const bool fixed = m_settings.pacing == Pacing::Fixed;
    if (fixed && !PollDue(nowMs)) return false;
    ++m_polls;
    const char* missing = Missing(parts);
    if (missing == nullptr) return true;
    if (fixed ? !PollsLeft() : PastDeadline(nowMs)) Fail(missing);
    return false;
}

bool PlacementRun::Do(std::int64_t nowMs) {
    const bool fixed = m_settings.pacing == Pacing::Fixed;
    switch (m_step) {
        case Step::Start:
            // With nothing to paste, ProntoEdit's codes would be deleted for nothing.
            if (!m_hasCode) {
                Fail(NoCode);
                return false;
            }
            Enter(Step::Copy, nowMs);
            return true;

        case Step::Copy:
            // Another program may hold the clipboard for a moment.
            if (m_editor.CopyCode()) {
                Enter(Step::Target, nowMs);
                return true;
            }
            if (PastDeadline(nowMs)) Fail(NoClipboard);
            return false;

        case Step::Target:
            if (!m_hasPointer) {
                Fail(NoPointer);
                return false;
            }
            switch (m_editor.FindTarget()) {
                case Target::None:
                    Fail(NoWindowBelowCursor);
                    return false;
                case Target::OwnProcess:
                    Fail(OverLumitel);
                    return false;
                case Target::Other:
                    break;
            }
            if (!Posted(m_editor.DoubleClickTarget())) return false;
            m_editor.Beep();
            Enter(Step::Properties, nowMs);
            return false;  // the editor has yet to see the double-click

        case Step::Properties: {
            if (fixed && nowMs - m_stepStart < PropertiesDelayMs) return false;
            const char* missing = Missing(
                {Part::Properties, Part::Page, Part::SetIr, Part::Delete, Part::PropertiesOk});
            if (missing == nullptr) {
                m_deleteClicks = 0;
                Enter(Step::DeleteCheck, nowMs);
                return true;
            }
            if (fixed || PastDeadline(nowMs)) Fail(missing);
            return false;
        }

        case Step::DeleteCheck:
            if (!m_editor.IsEnabled(Part::Delete)) {
                if (!Clicked(Part::SetIr)) return false;
                Enter(Step::AddIr, nowMs);
                return fixed;  // Fixed pacing searches at once, as ever
            }
            if (m_deleteClicks == MaxDeleteClicks) {
                Fail(DeleteStaysEnabled);
                return false;
            }
            if (!Clicked(Part::Delete)) return false;
            ++m_deleteClicks;
            m_answers = 0;
            m_lastProbe = nowMs;
            Enter(Step::DeleteTaken, nowMs);
            return false;

        case Step::DeleteTaken:
            if (fixed) {
                if (nowMs - m_stepStart < DeleteIntervalMs) return false;
                Enter(Step::DeleteCheck, nowMs);
                return true;
            }
            if (!m_editor.IsEnabled(Part::Delete)) {
                Enter(Step::DeleteCheck, nowMs);
                return true;
            }
            if (nowMs > m_lastProbe) {
                m_lastProbe = nowMs;
                m_answers = m_editor.Answers(Part::Delete) ? m_answers + 1 : 0;
                if (m_answers == AnswersAfterDelete) {
                    Enter(Step::DeleteCheck, nowMs);
                    return true;
                }
            }
            if (PastDeadline(nowMs)) Fail(DeleteNotTaken);
            return false;

        case Step::AddIr:
            if (!Polled({Part::AddIr, Part::Rc56Control, Part::SecondControl, Part::CodeEdit,
                         Part::AddIrOk},
                        nowMs)) {
                return false;
            }
            if (!Clicked(Part::Rc56Control)) return false;
            Enter(Step::Define, nowMs);
            return fixed;

        case Step::Define:
            if (!Polled({Part::Define, Part::DefineOk}, nowMs)) return false;
            if (!Clicked(Part::DefineOk) || !Clicked(Part::SecondControl) ||
                !Posted(m_editor.Paste())) {
                return false;
            }
            Enter(Step::Pasted, nowMs);
            return fixed;  // Fixed pacing pastes and confirms at once, as ever

        case Step::Pasted:
            if (!fixed && !m_editor.CodeArrived()) {
                if (PastDeadline(nowMs)) Fail(CodeNotArrived);
                return false;
            }
            if (!Clicked(Part::AddIrOk) || !Clicked(Part::PropertiesOk)) return false;
            Enter(fixed ? Step::FinalPause : Step::AddIrClosed, nowMs);
            return false;

        case Step::AddIrClosed:
            if (!m_editor.IsOpen(Part::AddIr)) {
                m_outcome = PlacementOutcome{CodeSet, false};
            } else if (PastDeadline(nowMs)) {
                Fail(AddIrStaysOpen);
            }
            return false;

        case Step::FinalPause:
            if (nowMs - m_stepStart >= FinalDelayMs) m_outcome = PlacementOutcome{CodeSet, false};
            return false;
    }
    return false;
}

}  // namespace lumitel
