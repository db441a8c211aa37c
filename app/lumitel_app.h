#pragma once

// Held while the program runs, so that the installer and the uninstaller
// can tell (package/lumitel.nsi reads this line).
#define LUMITEL_RUNNING_MUTEX "Lumitel.Running"

#include "framework/win_app.h"

// The application: language, hook library, main dialog, in that order.
class CLumitelApp : public CWinApp {
public:
    CLumitelApp() = default;
    ~CLumitelApp() override = default;

    BOOL InitInstance() override;
    int ExitInstance() override;
    std::wstring HtmlHelpTopic(DWORD context) const override;

private:
    // Makes the registry's language switch the thread locale, when it names one.
    void ApplyLanguageSwitch();

    int m_exitCode = 0;  // 1 when the main dialog could not be made

    DECLARE_MESSAGE_MAP()
};
