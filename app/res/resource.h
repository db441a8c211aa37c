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

// The code box's "Send via NAME" entries, one per sender in [Senders] of
// LUMITEL.INI (at most IDM_SEND_VIA_COUNT), and the send's outcome.
#define IDS_SEND_VIA 411
#define IDS_SENT_VIA 412
#define IDS_SEND_RUNNING 413
#define IDM_SEND_VIA_FIRST 2101
#define IDM_SEND_VIA_COUNT 32

// The project list: a modeless window beside the main dialog, its controls
// in tab order, and the list of skipped group addresses.
#define IDD_PROJECT 103
#define IDD_PROJECT_SKIPPED 104
#define IDC_PROJECT_FILTER 1100
#define IDC_PROJECT_STANDARD 1101
#define IDC_PROJECT_NG 1102
#define IDC_PROJECT_VALUE_TYPE 1103
#define IDC_PROJECT_VALUES 1104
#define IDC_PROJECT_VALUES_NOTE 1105
#define IDC_PROJECT_LIST 1106
#define IDC_PROJECT_NEXT 1107
#define IDC_PROJECT_SELECTED_ONLY 1108
#define IDC_PROJECT_SKIPPED 1109
#define IDC_PROJECT_SHOW_SKIPPED 1110
#define IDC_PROJECT_SAVE 1111
#define IDC_PROJECT_STATUS 1112
#define IDC_SKIPPED_TEXT 1120

// Commands: "Open project..." in the main dialog's system menu (a multiple
// of 16 below 0xF000, as system menu items must be), the codes' "Save as",
// and their keys.
#define IDM_OPEN_PROJECT 0x0110
#define IDM_SAVE_CODES 0x0120
#define IDR_ACCELERATORS 140

// The project's texts
#define IDS_OPEN_PROJECT_MENU 601
#define IDS_OPEN_PROJECT_TITLE 602
#define IDS_PROJECT_FILE_TYPES 603
#define IDS_ALL_FILE_TYPES 604
#define IDS_PROJECT_UNREADABLE 605
#define IDS_PROJECT_NOT_READ 606
#define IDS_PROJECT_NO_CODES 607
#define IDS_PROJECT_CAPTION 608
#define IDS_COLUMN_ADDRESS 609
#define IDS_COLUMN_NAME 610
#define IDS_COLUMN_DPT 611
#define IDS_COLUMN_EIS_TYPE 612
#define IDS_COLUMN_VALUE 613
#define IDS_COLUMN_PLACED 614
#define IDS_PLACED_MARK 615
#define IDS_SKIPPED_COUNT 616
#define IDS_SKIPPED_NONE 617
#define IDS_PROJECT_STATUS 618
#define IDS_VALUES_HINT 619
#define IDS_VALUES_NO_TYPE 620
#define IDS_SAVE_TITLE 621
#define IDS_SAVE_FAILED 622
#define IDS_SAVE_PROBLEMS 623
#define IDS_SAVE_NO_CODES 624
#define IDS_SAVE_NO_SELECTION 625
#define IDS_SAVED 626
#define IDS_PROJECT_LOADING 627
// One "Save as" file type per export format, in the order of lumitel::AllIrFormats.
#define IDS_SAVE_AS_PRONTO 631
#define IDS_SAVE_AS_RAW 632
#define IDS_SAVE_AS_LIRC 633
#define IDS_SAVE_AS_GLOBALCACHE 634
#define IDS_SAVE_AS_BROADLINK 635
#define IDS_SAVE_AS_FLIPPER 636
#define IDS_SAVE_AS_ESPHOME 637
#define IDS_SAVE_AS_UCREMOTE 638
