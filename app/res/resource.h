#pragma once

// Ids of the program's resources and of the main dialog's controls, shared
// by lumitel.rc and the code.

// Main dialog
#define IDD_LUMITEL_DIALOG 102
#define IDC_GROUP_ADDRESS 1000
#define IDC_EIS_TYPE 1001
#define IDC_VALUE 1002
#define IDC_GENERATE_STANDARD 1003
#define IDC_SUMMARY 1004
#define IDC_CODE 1005
#define IDC_UNIT 1006
#define IDC_CLOSE 1007
#define IDC_REPETITION 1008
#define IDC_GENERATE_NG 1009
#define IDC_STATIC (-1)

// Icons
#define IDI_LUMITEL 128
#define IDI_LUMITEL_SMALL 129

// Display texts of the EIS types (telegram/eis_type_texts.inc)
#define IDS_EIS_TYPE_FIRST 201
#define IDS_EIS_TYPE_LAST 311

// The code box's "Copy as..." menu: one text per export format, in the
// order of lumitel::AllIrFormats, and the menu's command ids.
#define IDS_COPY_AS_PRONTO 401
#define IDS_COPY_AS_RAW 402
#define IDS_COPY_AS_LIRC 403
#define IDS_COPY_AS_GLOBALCACHE 404
#define IDS_COPY_AS_BROADLINK 405
#define IDS_COPY_AS_FLIPPER 406
#define IDS_COPY_AS_ESPHOME 407
#define IDS_COPY_AS_UCREMOTE 408
#define IDM_COPY_AS_FIRST 2001
