// Command to confirmation through one box, in-process: SendCode of one
// telegram's code, `runs` times; prints each run's milliseconds on a line.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pronto/code_assembly.h"
#include "senders/sender.h"
#include "telegram/composition.h"

// The telegram is composed, built and parsed once before the loop, so each printed time covers
// SendCode alone. Exit code 2 stands for a wrong argument count or a URL that does not parse, 1
// for a run that was not confirmed.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL RUNS\n", argv[0]);
        return 2;
    }
    const lumitel::senders::SenderAddressParse to = lumitel::senders::ParseSenderUrl(argv[1]);
    if (!to.address) {
        std::fprintf(stderr, "%s\n", to.error.c_str());
        return 2;
    }
    const lumitel::ComposedTelegram composed = lumitel::ComposeTelegram("1/2/3", "20,5", 0x5001, 0);
    const lumitel::ProntoCode code =
        lumitel::ParseProntoCode(lumitel::BuildProntoCode(composed.telegram,
                                                          lumitel::ProntoVariant::Standard, false,
                                                          lumitel::DefaultHeader))
            .code;
    const int runs = std::atoi(argv[2]);
    for (int i = 0; i < runs; ++i) {
        // steady_clock never runs backwards, so setting the system time during a run cannot
        // distort its figure.
        const auto start = std::chrono::steady_clock::now();
        const lumitel::senders::SendResult sent =
            lumitel::senders::SendCode(*to.address, code, 1, {});
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        // The first run without a confirmation ends the program. It gets no time of its own, but
        // the lines of earlier runs are already printed.
        if (sent.outcome != lumitel::senders::Outcome::Confirmed) {
            std::fprintf(stderr, "%s\n", sent.message.c_str());
            return 1;
        }
        std::printf("%.3f\n", took.count());
    }
    return 0;
}
