#pragma once

#include "framework/win_app.h"

// The application: language, hook library, main dialog, in that order.
class CLumitelApp : public CWinApp {
public:
    CLumitelApp() = default;
    ~CLumitelApp() override = default;

    BOOL InitInstance() override;

private:
    // Makes the registry's language switch the thread locale, when it names one.
    void ApplyLanguageSwitch();

    DECLARE_MESSAGE_MAP()
};
