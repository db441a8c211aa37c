// The application manifests embedded in the built Lumitel.exe and
// lumitel-cli.exe, read back through the platform's own manifest parser: an
// activation context made from resource 1 of each program, then queried for
// the execution level, the supported systems, the DPI settings and what
// comctl32.dll it loads.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// main fills these from the command line before any test runs. Until then they are empty, so
// nothing may read them during static initialization.
std::string lumitelPath, cliPath, version;

// Each byte becomes one wide character with no code page conversion, so a path must be plain ASCII
// to arrive unchanged. A path such as /tmp/a.exe becomes Z:/tmp/a.exe; one that starts with a
// drive letter is only widened.
std::wstring Wide(const std::string& text) {
    std::string path = text;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix path, seen through Wine
    std::wstring wide(path.begin(), path.end());
    return wide;
}

// An activation context made from a program's embedded manifest.
class Context {
public:
    // The structure holds a bare pointer to the path, so the wide string is kept in a local
    // variable that outlives the call.
    explicit Context(const std::string& program) {
        const std::wstring source = Wide(program);
        ACTCTXW context{};
        context.cbSize = sizeof context;
        // Without this flag CreateActCtxW ignores lpResourceName.
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = source.c_str();
        context.lpResourceName = MAKEINTRESOURCEW(1);
        m_handle = CreateActCtxW(&context);
    }
    ~Context() {
        // A failed creation gives INVALID_HANDLE_VALUE, not null, so that is the value Valid tests
        // before the handle is released.
        if (Valid()) ReleaseActCtx(m_handle);
    }
    // A copy would release the same handle a second time.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return m_handle; }

    // Asks twice: the first call has no buffer and only reports the size needed, the second fills
    // a buffer of that size. An empty result means that either step failed, so callers check the
    // size before they read a structure from it.
    std::vector<BYTE> Query(ACTIVATION_CONTEXT_INFO_CLASS what, DWORD index = 0) const {
        SIZE_T needed = 0;
        QueryActCtxW(0, m_handle, &index, what, nullptr, 0, &needed);
        std::vector<BYTE> data(needed);
        if (needed == 0 ||
            !QueryActCtxW(0, m_handle, &index, what, data.data(), data.size(), &needed)) {
            return {};
        }
        return data;
    }

    // A windowsSettings value; empty when the manifest has none.
    std::wstring Setting(const wchar_t* nameSpace, const wchar_t* name) const {
        // Holds 255 characters and the terminator. A longer value makes the query fail and so
        // reads as empty, just like a missing one.
        wchar_t value[256] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, m_handle, nameSpace, name, value, 256, &written)) return {};
        return value;
    }

    // Whether the context sends comctl32.dll to a side-by-side assembly.
    bool RedirectsCommonControls() const {
        ULONG_PTR cookie = 0;
        // The section search works on the active context of the calling thread and takes no
        // handle, hence the activation around it. It only looks the name up and loads nothing, so
        // a later first load of comctl32.dll is still possible.
        if (!ActivateActCtx(m_handle, &cookie)) return false;
        ACTCTX_SECTION_KEYED_DATA data{};
        data.cbSize = sizeof data;
        const bool found =
            FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                     L"comctl32.dll", &data) != FALSE;
        DeactivateActCtx(0, cookie);
        return found;
    }

    // The file that a LoadLibrary of comctl32.dll gives inside this context,
    // the first time it is loaded.
    std::wstring CommonControlsFile() const {
        ULONG_PTR cookie = 0;
        if (!ActivateActCtx(m_handle, &cookie)) return L"(not activated)";
        // The module is not freed, so comctl32.dll stays in the process after this call. If the
        // load fails, the path stays empty and the caller's search in it fails.
        HMODULE module = LoadLibraryW(L"comctl32.dll");
        wchar_t path[MAX_PATH] = {};
        if (module != nullptr) GetModuleFileNameW(module, path, MAX_PATH);
        DeactivateActCtx(0, cookie);
        return path;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The supportedOS ids, as text. The element's size differs between SDKs
// (a later one adds MaxVersionTested), so the stride comes from the size.
std::vector<std::wstring> SupportedSystems(const Context& context) {
    const std::vector<BYTE> data = context.Query(CompatibilityInformationInActivationContext);
    // Too short even for the count, which is also how a failed query arrives here.
    if (data.size() < sizeof(DWORD)) return {};
    DWORD count = 0;
    std::memcpy(&count, data.data(), sizeof count);
    std::size_t header = 0, stride = 0;
    // Tries both layouts and keeps the one that explains the size exactly. Five elements take 8 +
    // 5 * 32 = 168 bytes in the newer layout and 4 + 5 * 20 = 104 in the older. For the same count
    // the two sums are never equal, so at most one matches.
    for (const auto& [h, s] : {std::pair<std::size_t, std::size_t>{8, 32}, {4, 20}}) {
        if (h + count * s == data.size()) header = h, stride = s;
    }
    std::vector<std::wstring> ids;
    // Returned as if it were an id, so that the comparison in the test fails and prints the size.
    if (stride == 0) return {L"(unexpected size " + std::to_wstring(data.size()) + L")"};
    for (DWORD i = 0; i < count; ++i) {
        GUID id;
        DWORD type = 0;
        std::memcpy(&id, data.data() + header + i * stride, sizeof id);
        std::memcpy(&type, data.data() + header + i * stride + sizeof id, sizeof type);
        // Elements of another type, such as MaxVersionTested, are not systems and would spoil the
        // comparison.
        if (type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
        wchar_t text[40] = {};
        // The text form takes 38 characters and a terminator. Its hex digits are upper case, so it
        // is lowered to match the list below.
        StringFromGUID2(id, text, 40);
        ids.push_back(Lower(text));
    }
    return ids;
}

// Compared as a whole list: a missing id, an extra one or a different order each fails the test.
const std::vector<std::wstring> VistaTo11 = {
    L"{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
    L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
    L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
    L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
    L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
};

constexpr wchar_t Settings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t Settings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

struct Program {
    const char* name;
    // A pointer, because this table is set up before main stores the paths; a copied string would
    // stay empty.
    const std::string* path;
    bool windows;  // has a dialog: visual style and DPI awareness
};
const Program programs[] = {{"Lumitel.exe", &lumitelPath, true},
                            {"lumitel-cli.exe", &cliPath, false}};

TEST(Manifest, RunsAsInvoker) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        Context context(*program.path);
        ASSERT_TRUE(context.Valid()) << GetLastError();
        const std::vector<BYTE> data = context.Query(RunlevelInformationInActivationContext);
        // Fatal, since the copy below would read past the end of a shorter result.
        ASSERT_EQ(data.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
        ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level;
        std::memcpy(&level, data.data(), sizeof level);
        EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
        EXPECT_EQ(level.UiAccess, 0u);
    }
}

TEST(Manifest, SupportsVistaTo11) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        Context context(*program.path);
        ASSERT_TRUE(context.Valid());
        EXPECT_EQ(SupportedSystems(context), VistaTo11);
    }
}

TEST(Manifest, NamesTheProgramAndItsVersion) {
    const struct {
        const std::string* path;
        std::wstring name;
    } cases[] = {{&lumitelPath, L"Lumitel"}, {&cliPath, L"Lumitel.Cli"}};
    for (const auto& c : cases) {
        Context context(*c.path);
        ASSERT_TRUE(context.Valid());
        // Index 1: the program's own assembly.
        const std::vector<BYTE> data =
            context.Query(AssemblyDetailedInformationInActivationContext, 1);
        // At least this size, not exactly: the strings that the structure points to lie behind it
        // in the same buffer.
        ASSERT_GE(data.size(), sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION));
        ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION info;
        std::memcpy(&info, data.data(), sizeof info);
        // The pointer leads into the buffer held by data, so data must stay alive until the text
        // is copied here.
        const std::wstring identity = info.lpAssemblyEncodedAssemblyIdentity;
        // Searching backwards from position 0 can match only at the start. The comma ends the
        // name, so Lumitel.Cli does not pass for Lumitel.
        EXPECT_EQ(identity.rfind(c.name + L",", 0), 0u)
            << std::string(identity.begin(), identity.end());
        const std::wstring wanted =
            L"version=\"" + std::wstring(version.begin(), version.end()) + L"\"";
        EXPECT_NE(identity.find(wanted), std::wstring::npos)
            << std::string(identity.begin(), identity.end());
    }
}

// Windows versions that know dpiAwareness use it in place of dpiAware, so the dialog program needs
// both, each under its own namespace. The command-line program must have neither, which Setting
// reports as empty text.
TEST(Manifest, DpiAwareness) {
    Context lumitel(lumitelPath);
    ASSERT_TRUE(lumitel.Valid());
    EXPECT_EQ(Lower(lumitel.Setting(Settings2005, L"dpiAware")), L"true");
    EXPECT_EQ(Lower(lumitel.Setting(Settings2016, L"dpiAwareness")), L"permonitorv2, system");
    Context cli(cliPath);
    ASSERT_TRUE(cli.Valid());
    EXPECT_EQ(cli.Setting(Settings2005, L"dpiAware"), L"");
    EXPECT_EQ(cli.Setting(Settings2016, L"dpiAwareness"), L"");
}

TEST(Manifest, CommonControls6ForTheDialogOnly) {
    Context lumitel(lumitelPath);
    ASSERT_TRUE(lumitel.Valid());
    EXPECT_TRUE(lumitel.RedirectsCommonControls());
    // A comctl32.dll already in the process could answer the load in place of the one the manifest
    // names, so the order here matters: look up, check that none is loaded, then load.
    ASSERT_EQ(GetModuleHandleW(L"comctl32.dll"), nullptr) << "loaded before the test";
    const std::wstring file = Lower(lumitel.CommonControlsFile());
    EXPECT_NE(file.find(L"\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << std::string(file.begin(), file.end());
    // Checked by lookup alone, as comctl32.dll is loaded in this process by now.
    Context cli(cliPath);
    ASSERT_TRUE(cli.Valid());
    EXPECT_FALSE(cli.RedirectsCommonControls());
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so 4 means the test's name and
    // its three arguments.
    if (argc != 4) {
        fprintf(stderr, "usage: %s Lumitel.exe lumitel-cli.exe VERSION\n", argv[0]);
        return 2;
    }
    lumitelPath = argv[1];
    cliPath = argv[2];
    version = argv[3];
    return RUN_ALL_TESTS();
}
