/*
 * Builds a small CLI11 command tree, reads it into a CommandModel and checks how that model is
 * joined with Markdown prose into a man page, a Markdown text and an HTML page. The tests follow
 * the data: definitions are read first, then block and inline Markdown, and at the end WriteManual
 * merges both. Most manual tests share one tool and one model through a helper, so a changed
 * option or description can break expected strings in several tests. Refusals are checked through
 * the error string, successes mostly through fragments of the output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "reference/command_model.h"
#include "reference/manual.h"
#include "reference/markdown.h"

namespace {

using lumitel::reference::Block;
using lumitel::reference::CommandModel;
using lumitel::reference::ManualSource;
using lumitel::reference::Output;
using lumitel::reference::ProseText;

// A small tool with one of each kind of definition.
struct Tool {
    CLI::App app{"Tools for tests", "tool"};
    // The options bind to these members by reference, and the member's type decides what the model
    // shows: a bool takes no value, a string gives TEXT, an int gives INT and a vector makes the
    // option repeatable. Several options can share text because this tool's definitions are read
    // but no command line is parsed with it.
    bool flag = false;
    std::string text;
    std::vector<std::string> many;
    int number = 1;

    // The tests index options and subcommands in the order of these calls, so a definition
    // inserted in the middle shifts the expected positions.
    Tool() {
        app.set_version_flag("--version", "tool 1");
        CLI::App* make = app.add_subcommand("make", "Make a thing");
        make->add_flag("--fast", flag, "Go fast - or not");
        make->add_option("--form", text, "The form")
            ->check(lumitel::reference::Choices({"plain", "fancy"}));
        // IsMember makes CLI11 refuse other values, unlike Choices above. The description already
        // names en and de, which the man page test uses to see that the values are not listed
        // twice.
        make->add_option("--lang", text, "Language: en or de")->check(CLI::IsMember({"en", "de"}));
        make->add_option("--count", number, "How many")->check(CLI::Range(1, 9));
        make->add_option("-o,--output", text, "Where to")->required();
        make->add_option("--tag", many, "A tag");
        // An empty group hides an option from CLI11's help, and ReadCommands leaves it out of the
        // model too.
        make->add_option("--secret", text, "Not for the manual")->group("");
        // A name without dashes makes a positional, which the model keeps in a list of its own,
        // apart from the options.
        make->add_option("NAME", text, "The thing's name")->required();
        make->add_option("EXTRA", many, "More names");
        CLI::App* group = app.add_subcommand("group", "Things in groups");
        group->add_subcommand("add", "Add one")->add_flag("--quiet", flag, "Say nothing");
        app.add_subcommand("hidden", "Not listed")->group("");
    }
};

TEST(CommandModel, ReadsTheDefinitionsInTheirOrder) {
    Tool tool;
    CommandModel model = lumitel::reference::ReadCommands(tool.app);
    ASSERT_EQ(model.program, "tool");
    ASSERT_EQ(model.options.size(), 1u);  // --version; --help is every command's
    EXPECT_EQ(model.options[0].Name(), "--version");
    ASSERT_EQ(model.subcommands.size(), 2u);  // the hidden one is left out
    const CommandModel& make = model.subcommands[0];
    EXPECT_EQ(make.Name(), "make");
    EXPECT_EQ(make.description, "Make a thing");
    ASSERT_EQ(make.options.size(), 6u);  // --secret has no group
    // A flag has an empty value name, which is how it differs from an option such as --form with
    // its TEXT.
    EXPECT_TRUE(make.options[0].value.empty());
    // Choices and IsMember both end up in the choices list, while the range of --count stays a
    // check with its text.
    EXPECT_EQ(make.options[1].choices, (std::vector<std::string>{"plain", "fancy"}));
    EXPECT_EQ(make.options[1].value, "TEXT");
    EXPECT_EQ(make.options[2].choices, (std::vector<std::string>{"en", "de"}));
    EXPECT_EQ(make.options[3].value, "INT");
    ASSERT_EQ(make.options[3].checks.size(), 1u);
    EXPECT_NE(make.options[3].checks[0].find("[1 - 9]"), std::string::npos);
    EXPECT_EQ(make.options[4].names, (std::vector<std::string>{"-o", "--output"}));
    EXPECT_TRUE(make.options[4].required);
    EXPECT_TRUE(make.options[5].repeatable);
    ASSERT_EQ(make.positionals.size(), 2u);
    EXPECT_TRUE(make.positionals[0].required);
    EXPECT_TRUE(make.positionals[1].repeatable);
    // Usage puts optional parts in brackets, leaves required ones bare and adds three dots to
    // repeatable ones. An option with two names appears under its long one, so -o,--output becomes
    // --output TEXT.
    EXPECT_EQ(make.Usage(),
              "tool make [--fast] [--form TEXT] [--lang TEXT] [--count INT] --output TEXT "
              "[--tag TEXT...] NAME [EXTRA...]");
    const CommandModel& add = model.subcommands[1].subcommands.at(0);
    // A nested command's name holds the path without the program, joined by a space; its file name
    // joins the same path with a hyphen.
    EXPECT_EQ(add.Name(), "group add");
    EXPECT_EQ(add.FileName(), "group-add");
    EXPECT_EQ(model.subcommands[1].Usage(), "tool group SUBCOMMAND");
    EXPECT_NE(model.FindOption("--version"), nullptr);
    EXPECT_EQ(make.FindOption("--secret"), nullptr);
    // The pointers are compared, so both spellings have to lead to the same entry of the model and
    // not to two equal ones.
    EXPECT_EQ(make.FindOption("-o"), make.FindOption("--output"));
}

TEST(CommandModel, ChoicesNameTheValuesButLeaveTheJudgingToTheCommand) {
    CLI::App app{"", "tool"};
    std::string form;
    app.add_option("--form", form, "The form")
        ->check(lumitel::reference::Choices({"plain", "fancy"}));
    // The false says that the string does not begin with the program's name. The value other is
    // not among the choices and still has to arrive in form.
    EXPECT_NO_THROW(app.parse("--form other", false));
    EXPECT_EQ(form, "other");
    EXPECT_NE(app.help().find("--form TEXT:{plain,fancy}"), std::string::npos) << app.help();
}

TEST(Markdown, ReadsEveryKindOfBlock) {
    std::string error;
    // The blocks follow each other mostly without blank lines, so each new kind has to end the one
    // before it by its first characters alone.
    auto blocks = lumitel::reference::ParseMarkdown(
        "# Title\n"
        "A paragraph\nof two lines.\n"
        "- one item\n  going on\n- two\n"
        "\n"
        "| a | b \\| c |\n|---|---|\n| `x\\|` | y |\n"
        "```sh\n$ run\n# not a heading\n```\n"
        "![A picture](docs/p.png)\n"
        "{{table things}}\n"
        "::: only html\nInside.\n:::\n",
        error);
    ASSERT_TRUE(blocks) << error;
    ASSERT_EQ(blocks->size(), 8u);
    const std::vector<Block>& b = *blocks;
    EXPECT_EQ(b[0].kind, Block::Kind::Heading);
    EXPECT_EQ(b[0].level, 1);
    EXPECT_EQ(b[1].text, "A paragraph\nof two lines.");
    // An indented line continues its item: the indent is dropped and the line break is kept, as it
    // is in a paragraph.
    EXPECT_EQ(b[2].items, (std::vector<std::string>{"one item\ngoing on", "two"}));
    // The |---| line is checked but not stored, so the three table lines give two rows with the
    // header as row 0.
    ASSERT_EQ(b[3].rows.size(), 2u);
    // An escaped pipe does not split the cell, but its backslash stays in the stored row until
    // CellText takes it away. That way the cell can still be parsed as inline Markdown.
    EXPECT_EQ(b[3].rows[0], (std::vector<std::string>{"a", "b \\| c"}));
    EXPECT_EQ(lumitel::reference::CellText(b[3].rows[0][1]), "b | c");
    EXPECT_EQ(b[4].lines, (std::vector<std::string>{"$ run", "# not a heading"}));
    EXPECT_EQ(b[4].target, "sh");
    EXPECT_EQ(b[5].target, "docs/p.png");
    EXPECT_EQ(b[6].text, "table things");
    // A ::: block keeps the words after the colons as its text and its content as parsed child
    // blocks.
    EXPECT_EQ(b[7].text, "only html");
    ASSERT_EQ(b[7].children.size(), 1u);
    EXPECT_EQ(b[7].children[0].text, "Inside.");
}

TEST(Markdown, RefusesWhatItCannotReadWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {.text = "text\n```\ncode\n", .error = "line 2: a ``` that is not closed"},
        {.text = "::: only man\ntext\n", .error = "line 2: a ::: block that is not closed"},
        {.text = "text\n\n:::\n", .error = "line 3: a ::: that closes nothing"},
        {.text = "| a |\n| b |\n", .error = "line 1: a table without its |---| line"},
        {.text = "| a | b |\n|---|---|\n| c |\n", .error = "line 3: a table row of 1 cells"},
        {.text = "# A `heading\n", .error = "line 1: a ` that is not closed"},
        {.text = "one\ntwo **bold\n", .error = "line 1: a ** that is not closed"},
        {.text = "- an [item](x\n", .error = "line 1: a link target without its )"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(lumitel::reference::ParseMarkdown(c.text, error)) << c.text;
        // Just the beginning is compared, so a message may go on with more detail after the
        // expected words.
        EXPECT_TRUE(error.starts_with(c.error)) << c.text << " -> " << error;
    }
}

TEST(Markdown, InlineSpans) {
    using Kind = lumitel::reference::Span::Kind;
    std::string error;
    auto spans =
        lumitel::reference::ParseInline("a `\\x` **b `c`** [d](e.htm) data [010C] \\* \\|", error);
    ASSERT_TRUE(spans) << error;
    // The single spaces between the marked parts are text spans of their own, at 2 and 4, so code,
    // strong and link stand at 1, 3 and 5.
    ASSERT_EQ(spans->size(), 7u);
    EXPECT_EQ((*spans)[1].kind, Kind::Code);
    EXPECT_EQ((*spans)[1].text, "\\x");  // code is literal
    EXPECT_EQ((*spans)[3].kind, Kind::Strong);
    ASSERT_EQ((*spans)[3].children.size(), 2u);
    EXPECT_EQ((*spans)[3].children[1].kind, Kind::Code);
    EXPECT_EQ((*spans)[5].kind, Kind::Link);
    // A link span holds its target in text, not the words shown for it.
    EXPECT_EQ((*spans)[5].text, "e.htm");
    EXPECT_EQ((*spans)[6].text, " data [010C] * |");  // a bracket without (target) is text
}

// The manual of the test tool from prose texts.
std::optional<std::string> Manual(Output output, const std::vector<ProseText>& prose,
                                  std::string& error) {
    // Both statics are built on the first call and then reused. The source takes just a pointer to
    // the model, which therefore has to outlive the writing.
    static Tool tool;
    static CommandModel model = lumitel::reference::ReadCommands(tool.app);
    ManualSource source;
    source.commands = &model;
    source.prose = prose;
    // The header comes first, then the rows. Cells are inline Markdown: `a` comes out as code in
    // each of the forms.
    source.tables["things"] = {{"Thing", "Use"}, {{"`a`", "first"}, {"b", "second"}}};
    // A fixed version and date keep the man page's title line the same on each run.
    source.version = "9.8.7";
    source.date = "2026-01-02";
    return lumitel::reference::WriteManual(output, source, error);
}

const char* const TopText =
    "# tool\n\nThe tool's text.\n\n::: options\n:::\n\n{{commands}}\n\n## Exit status\n\n0 done.\n";

TEST(Manual, RefusesProseThatTheDefinitionsDoNotBear) {
    struct Case {
        std::vector<ProseText> prose;
        const char* error;
    };
    const Case cases[] = {
        {.prose = {{"tool", "# tool\n\nNo commands.\n"}},
         .error = "docs/cli/tool.md: no {{commands}}"},
        {.prose = {{"encode", "# encode\n"}},
         .error = "docs/cli/encode.md: there is no command encode"},
        {.prose = {{"make", "# make\n"}},
         .error = "docs/cli/tool.md: the tool's own text is missing"},
        {.prose = {{"tool", TopText}, {"make", "Text first.\n"}},
         .error = "docs/cli/make.md: the text begins with no \"# \" heading"},
        {.prose = {{"tool", TopText}, {"make", "# make\n\n::: options\n- `--slow`: no.\n:::\n"}},
         .error = "docs/cli/make.md: line 4: `--slow` names no option of make"},
        {.prose = {{"tool", TopText}, {"make", "# make\n\n::: options\nText.\n:::\n"}},
         .error = "docs/cli/make.md: line 4: a ::: options block holds only"},
        {.prose = {{"tool", TopText}, {"make", "# make\n\n{{table nothing}}\n"}},
         .error = "docs/cli/make.md: line 3: no table nothing"},
        {.prose = {{"tool", TopText}, {"make", "# make\n\n{{commands}}\n"}},
         .error = "docs/cli/make.md: line 3: {{commands}} is not known here"},
        {.prose = {{"tool", TopText}, {"group-add", "# add\n\n::: maybe\n:::\n"}},
         .error = "docs/cli/group-add.md: line 3: ::: maybe is not known"},
    };
    for (const Case& c : cases) {
        // The checks do not depend on the output form, so each case has to fail with the same
        // message in all three.
        for (Output output : {Output::Man, Output::Markdown, Output::Html}) {
            std::string error;
            EXPECT_FALSE(Manual(output, c.prose, error)) << c.error;
            EXPECT_TRUE(error.starts_with(c.error)) << error;
        }
    }
}

// The make text collects what is awkward for roff: a leading dot, escaped characters, a backslash
// and a sign outside ASCII. The command group add has no text here on purpose of the later checks
// for a section made from definitions alone.
const std::vector<ProseText> Prose{
    {"tool", TopText},
    {"make",
     "# make: things made\n\n.starting with a dot, a \\-dash, a back\\\\slash and 20 °C.\n\n"
     "::: options\n- `--fast`: Added words.\n- `NAME`: Any `name`.\n:::\n\n"
     "{{table things}}\n\n::: only html\nHTML only.\n:::\n\n::: not html\nNot in HTML.\n:::\n"},
};

TEST(Manual, ManPage) {
    std::string error;
    std::optional<std::string> page = Manual(Output::Man, Prose, error);
    ASSERT_TRUE(page) << error;
    const std::string& p = *page;
    // The first line asks man to run the page through the tbl preprocessor, which the .TS table
    // further down needs; it has to come before .TH.
    EXPECT_TRUE(
        p.starts_with("'\\\" t\n.TH TOOL 1 \"2026\\-01\\-02\" \"tool 9.8.7\" \"User Commands\"\n"))
        << p.substr(0, 80);
    EXPECT_NE(p.find(".SH NAME\ntool \\- Tools for tests\n"), std::string::npos);
    EXPECT_NE(p.find(".SH SYNOPSIS\n.SY tool\nmake [\\-\\-fast]"), std::string::npos);
    EXPECT_NE(p.find(".SH COMMANDS\n.SS make: things made\n"), std::string::npos);
    // Every line that is a request is one of ours; text never starts with one.
    std::size_t start = 0;
    while (start < p.size()) {
        std::size_t end = p.find('\n', start);
        std::string line = p.substr(start, end - start);
        if (line.starts_with('.') || line.starts_with('\'')) {
            // Lines are matched by prefix, so arguments do not matter. A request newly used by the
            // writer has to be added here, or the loop reports it as stray text.
            static const char* const requests[] = {".TH", ".nh", ".ad", ".SH", ".SS",    ".SY",
                                                   ".YS", ".PP", ".TP", ".IP", ".RS",    ".RE",
                                                   ".nf", ".fi", ".TS", ".TE", "'\\\" t"};
            bool known = false;
            for (const char* request : requests) known = known || line.starts_with(request);
            EXPECT_TRUE(known) << line;
        }
        start = end + 1;
    }
    // A zero-width \& in front keeps roff from taking the dot as a request, \e prints a backslash,
    // and the degree sign is written by its code point.
    EXPECT_NE(p.find("\\&.starting with a dot, a \\-dash, a back\\eslash and 20 \\[u00B0]C."),
              std::string::npos);
    // The description from the definition comes first and gets a full stop, then the words of the
    // prose item follow.
    EXPECT_NE(p.find(".TP\n\\fB\\-\\-fast\\fR\nGo fast \\- or not. Added words.\n"),
              std::string::npos);
    EXPECT_NE(p.find(".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fITEXT\\fR\nWhere to. Required.\n"),
              std::string::npos);
    // The \% before each value keeps roff from hyphenating it.
    EXPECT_NE(p.find("The form. One of \\%\\fBplain\\fR, \\%\\fBfancy\\fR."), std::string::npos);
    // Its description names both values: they are not said again.
    EXPECT_NE(p.find("Language: en or de.\n"), std::string::npos);
    EXPECT_NE(p.find("How many. (INT in [1 \\- 9])"), std::string::npos);
    // The tbl layout has a tab between cells, a bold header line and plain rows below it.
    EXPECT_NE(p.find(".TS\ntab(\t);\nlb lb\nl l.\nThing\tUse\n\\%\\fBa\\fR\tfirst\n"),
              std::string::npos);
    EXPECT_EQ(p.find("HTML only"), std::string::npos);
    EXPECT_NE(p.find("Not in HTML."), std::string::npos);
    EXPECT_EQ(p.find("secret"), std::string::npos);
    // The subcommand without a text has a section of its definitions.
    EXPECT_NE(p.find("\\fB\\%group add\\fR"), std::string::npos);
    EXPECT_NE(p.find("Say nothing."), std::string::npos);
    EXPECT_NE(p.find(".SH EXIT STATUS\n"), std::string::npos);
}

TEST(Manual, MarkdownAndHtml) {
    std::string error;
    std::optional<std::string> markdown = Manual(Output::Markdown, Prose, error);
    ASSERT_TRUE(markdown) << error;
    // Headings move down one level, so the tool's # becomes ##. A command goes deeper with its
    // nesting: make gets ### and group add gets ####.
    EXPECT_TRUE(markdown->starts_with("## tool\n\nThe tool's text.\n")) << *markdown;
    EXPECT_NE(markdown->find("### make: things made\n\n```\ntool make [--fast]"),
              std::string::npos);
    EXPECT_NE(markdown->find("| `--fast` | Go fast - or not. Added words. |\n"), std::string::npos);
    EXPECT_NE(markdown->find("| `NAME` | The thing's name. Any `name`. |\n"), std::string::npos);
    EXPECT_NE(markdown->find("| `-o, --output TEXT` | Where to. Required. |\n"), std::string::npos);
    EXPECT_NE(markdown->find("| `--tag TEXT...` | A tag. |\n"), std::string::npos);
    EXPECT_NE(markdown->find("| Thing | Use |\n|---|---|\n| `a` | first |\n"), std::string::npos);
    EXPECT_NE(markdown->find("#### `group add`\n"), std::string::npos);
    EXPECT_NE(markdown->find("### Exit status\n"), std::string::npos);
    // The condition not html lets a block through in both other forms, so it appears here and in
    // the man page.
    EXPECT_NE(markdown->find("Not in HTML."), std::string::npos);

    std::optional<std::string> html = Manual(Output::Html, Prose, error);
    ASSERT_TRUE(html) << error;
    EXPECT_TRUE(html->starts_with("<!DOCTYPE html>\n<html lang=\"en\">")) << *html;
    // The HTML page stands alone and keeps the tool at h1, with make one level below it.
    EXPECT_NE(html->find("<h1>tool</h1>"), std::string::npos);
    EXPECT_NE(html->find("<h2>make: things made</h2>"), std::string::npos);
    EXPECT_NE(
        html->find("<tr><td><code>--fast</code></td><td>Go fast - or not. Added words.</td></tr>"),
        std::string::npos);
    EXPECT_NE(html->find("<p>HTML only.</p>"), std::string::npos);
    EXPECT_EQ(html->find("Not in HTML"), std::string::npos);
    EXPECT_TRUE(html->ends_with("</body>\n</html>\n"));
}

TEST(Manual, DefinitionTextIsEscapedForEachForm) {
    // Descriptions are plain text, not Markdown, so characters that are markup in one of the forms
    // have to come out as themselves.
    CLI::App app{"A <tool> | with *marks*", "tool"};
    app.add_subcommand("run", "Run `it` \\ with [brackets] & <tags>");
    CommandModel model = lumitel::reference::ReadCommands(app);
    ManualSource source;
    source.commands = &model;
    source.prose = {{"tool", "# tool\n\n{{commands}}\n"}};
    std::string error;
    std::optional<std::string> markdown = WriteManual(Output::Markdown, source, error);
    ASSERT_TRUE(markdown) << error;
    // The ampersand stays as it is in Markdown, while HTML below needs it as an entity and leaves
    // backquotes and brackets alone.
    EXPECT_NE(markdown->find("Run \\`it\\` \\\\ with \\[brackets\\] & \\<tags\\>."),
              std::string::npos)
        << *markdown;
    std::optional<std::string> html = WriteManual(Output::Html, source, error);
    ASSERT_TRUE(html) << error;
    EXPECT_NE(html->find("<p>Run `it` \\ with [brackets] &amp; &lt;tags&gt;.</p>"),
              std::string::npos)
        << *html;
    std::optional<std::string> man = WriteManual(Output::Man, source, error);
    ASSERT_TRUE(man) << error;
    EXPECT_NE(man->find("tool \\- A <tool> | with *marks*\n"), std::string::npos);
    // In roff a backquote becomes the glyph \(ga and a backslash \e; angle brackets and the
    // ampersand need nothing.
    EXPECT_NE(man->find("Run \\(gait\\(ga \\e with [brackets] & <tags>."), std::string::npos)
        << *man;
}

}  // namespace
