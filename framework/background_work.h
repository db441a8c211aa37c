#pragma once

// Long work off a window's thread: the work runs on a thread of its own and
// posts what it made to the window, which owns it from then on. The posted
// message carries a tag in wParam and the result's pointer in lParam; the
// window's map takes it back with ON_POSTED_RESULT, so no handler unpacks it.

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>
#include <type_traits>

#include "framework/message_map.h"

// Runs `work` on a thread of its own and posts what it returns to `window`
// as `message`, `tag` in wParam and the result in lParam (null when the work
// failed). A result whose window is gone is dropped.
template <class Result>
void RunInBackground(HWND window, UINT message, WPARAM tag,
                     std::function<std::unique_ptr<Result>()> work) {
    std::thread([window, message, tag, work = std::move(work)] {
        std::unique_ptr<Result> result;
        try {
            result = work();
        } catch (...) {
            result.reset();  // out of memory: the window is told by a null result
        }
        if (PostMessageW(window, message, tag, reinterpret_cast<LPARAM>(result.get()))) {
            static_cast<void>(result.release());
        }
    }).detach();
}

// The result a window takes over from a posted lParam, for the messages it
// takes from its queue itself (a window that closes drops what is on its way).
template <class Result>
std::unique_ptr<Result> TakeResult(LPARAM lParam) {
    return std::unique_ptr<Result>(reinterpret_cast<Result*>(lParam));
}

namespace message_map_thunks {

template <class>
struct PostedResultHandler : std::false_type {};
template <class Class, class Result>
struct PostedResultHandler<void (Class::*)(UINT_PTR, std::unique_ptr<Result>)> : std::true_type {
    using type = Result;
};

template <auto handler>
LRESULT PostedResult(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    using Handler = PostedResultHandler<decltype(handler)>;
    static_assert(Handler::value,
                  "ON_POSTED_RESULT handlers are void Handler(UINT_PTR, std::unique_ptr<Result>)");
    if constexpr (Handler::value) {
        Run<handler>(target, static_cast<UINT_PTR>(wParam),
                     TakeResult<typename Handler::type>(lParam));
    }
    return 0;
}

}  // namespace message_map_thunks

// void Handler(UINT_PTR tag, std::unique_ptr<Result> result): what
// RunInBackground posted as `message`, the result null when the work failed.
#define ON_POSTED_RESULT(message, handler) \
    {(message), 0, 0, &message_map_thunks::PostedResult<handler>},
