#pragma once

// The main dialog's control ids under the names the tests use, taken from
// the program's own resource header so that they cannot drift from it. The
// header's other resource ids (IDD_, IDS_, IDI_) come with it.

#include "app/res/resource.h"

inline constexpr int GroupAddress = IDC_GROUP_ADDRESS, TypeList = IDC_EIS_TYPE, Value = IDC_VALUE,
                     GenerateStandard = IDC_GENERATE_STANDARD, Summary = IDC_SUMMARY,
                     CodeBox = IDC_CODE, Unit = IDC_UNIT, CloseButton = IDC_CLOSE,
                     Repetition = IDC_REPETITION, GenerateNg = IDC_GENERATE_NG;

// The static control that holds a message box's text (the platform's id).
inline constexpr int MessageBoxText = 0xFFFF;
