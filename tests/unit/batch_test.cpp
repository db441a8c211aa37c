/*
 * Feeds CSV rows from memory through RunBatchRows and checks the document, the error text and the
 * exit code that come back. RunBatch gathers these into a BatchRun, and NamesIn pulls the code
 * names out of the document so that the name test can compare plain lists. Failing plays an input
 * that breaks off midway, which must be told apart from a normal end of input. The last test
 * checks by itself how Message escapes and ends its line.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/message.h"
#include "pronto/ir_formats.h"

namespace lumitel {
namespace {

struct BatchRun {
    int exitCode = 0;
    std::string out, errors;
};

BatchRun RunBatch(std::istream& in, IrFormat format) {
    BatchOptions options;
    options.settings.header = "0000 006D";
    options.format = format;
    BatchRun run;
    std::ostringstream errors;
    run.exitCode = RunBatchRows(
        in, options,
        [&](std::string_view bytes) {
            // The view is copied at once, and what arrived before a failure stays in out beside
            // the exit code; the failed-read test relies on that.
            run.out += bytes;
            return true;
        },
        errors);
    run.errors = errors.str();
    return run;
}

BatchRun RunBatch(const std::string& csv, IrFormat format) {
    std::istringstream in(csv);
    return RunBatch(in, format);
}

// The names of a document's codes, in order.
std::vector<std::string> NamesIn(const std::string& document, IrFormat format) {
    std::vector<std::string> names;
    std::istringstream lines(document);
    // The leading blanks are part of the mark and tell a name line from other lines. A format
    // other than Lirc and Flipper gets the last mark, so callers must pass one of the three named
    // forms.
    const std::string mark = format == IrFormat::Lirc      ? "    name "
                             : format == IrFormat::Flipper ? "name: "
                                                           : "    name: \"";
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(mark)) continue;
        std::string name = line.substr(mark.size());
        if (format == IrFormat::Esphome) name.pop_back();  // the closing quote
        names.push_back(name);
    }
    return names;
}

TEST(BatchNames, UniqueInEveryNamedFormGivenOrMade) {
    const struct {
        const char* what;
        std::vector<const char*> names;  // one row each from line 2; "" for a made name
        std::vector<const char*> want;
    } cases[] = {
        {"one name thrice", {"Light", "Light", "Light"}, {"Light", "Light_l3", "Light_l4"}},
        {"a given name that a later row makes",
         {"ga1_0_1_t10_v1_l3", ""},
         {"ga1_0_1_t10_v1_l3_l2", "ga1_0_1_t10_v1_l3"}},
        {"a given name that an earlier row made",
         {"", "ga1_0_1_t10_v1_l2"},
         {"ga1_0_1_t10_v1_l2", "ga1_0_1_t10_v1_l2_l3"}},
        {"a made name's form on its own line", {"ga9_l2"}, {"ga9_l2"}},
        {"names that differ only in case, '.' or '+'",
         {"Light", "light", "LIGHT.1", "light_1", "a+b", "A.B"},
         {"Light", "light_l3", "LIGHT.1", "light_1_l5", "a+b", "A.B_l7"}},
        {"umlauts spelled out, then unique",
         {"K\xC3\xBC"
          "che",
          "Kueche",
          "Ku\xCC\x88"
          "che"},
         {"Kueche", "Kueche_l3", "Kueche_l4"}},
        {"the line suffix taken too: counted on",
         {"x", "x_l4", "x", "x_2", "x", "x"},
         {"x", "x_l4", "x_2", "x_2_l5", "x_l6", "x_l7"}},
        {"both suffixes taken, twice",
         {"y", "y_l4", "y", "y_l6", "y"},
         {"y", "y_l4", "y_2", "y_l6", "y_3"}},
    };
    for (IrFormat format : {IrFormat::Lirc, IrFormat::Flipper, IrFormat::Esphome}) {
        for (const auto& c : cases) {
            std::string csv = "group_address,type,value,name\n";
            // The rows share one telegram, so made names differ by their line number alone.
            for (const char* name : c.names) csv += std::string("1/0/1,10,1,") + name + "\n";
            BatchRun run = RunBatch(csv, format);
            EXPECT_EQ(run.exitCode, 0) << run.errors;
            std::vector<std::string> got = NamesIn(run.out, format);
            EXPECT_EQ(got, std::vector<std::string>(c.want.begin(), c.want.end()))
                << IrFormatName(format) << ": " << c.what;
            // Names may differ as text and still clash, as light_1 and LIGHT.1 do, so the keys are
            // compared as well.
            std::set<std::string> keys;
            for (const std::string& name : got) {
                EXPECT_TRUE(keys.insert(CodeNameKey(name)).second)
                    << IrFormatName(format) << ": " << c.what << ": " << name;
            }
        }
    }
}

// An input that fails after its first `good` bytes.
class Failing : public std::streambuf {
public:
    explicit Failing(std::string good) : m_good(std::move(good)) {}

protected:
    int_type underflow() override {
        // Stream functions such as std::getline catch this and set badbit, where a normal end
        // would set eofbit.
        if (m_given) throw std::runtime_error("I/O error");
        m_given = true;
        setg(m_good.data(), m_good.data(), m_good.data() + m_good.size());
        return traits_type::to_int_type(m_good[0]);
    }

private:
    std::string m_good;
    bool m_given = false;
};

TEST(BatchRows, AFailedReadFailsTheRunAndKeepsWhatWasMade) {
    for (IrFormat format : {IrFormat::Pronto, IrFormat::Lirc}) {
        Failing source("group_address,type,value\n1/0/1,10,1\n1/0/2,10,0\n1/0/3");
        std::istream in(&source);
        BatchRun run = RunBatch(in, format);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors,
                  "lumitel-cli batch: cannot read standard input: the read failed in line 4; no "
                  "row from there on is made\n");
        EXPECT_NE(run.out.find(format == IrFormat::Pronto ? "1/0/2,10,0" : "ga1_0_2_t10_v0_l3"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("1/0/3"), std::string::npos);
    }
    // Nothing was read before this failure, so the message names no line.
    Failing empty("");
    std::istream in(&empty);
    BatchRun run = RunBatch(in, IrFormat::Pronto);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "lumitel-cli batch: cannot read standard input\n");
}

TEST(Message, WritesOneLineWhenTheStatementEnds) {
    std::ostringstream out;
    // The temporary ends with the statement, and the closing newline is there by the time out is
    // read. The newline inside the text becomes \x0A, which keeps the message on one line.
    Message(out) << "lumitel-cli batch: line " << 3 << ": type '"
                 << "1\n2"
                 << "'";
    EXPECT_EQ(out.str(), "lumitel-cli batch: line 3: type '1\\x0A2'\n");
}

}  // namespace
}  // namespace lumitel
