#pragma once
// Templates of the file manager's main window and of its rename dialog, with their control ids.

#include "dialog/DialogTemplate.h"

namespace qor {

namespace main_ids {
// Panel and connection.
inline constexpr int kPanelGroup = 1030;
inline constexpr int kPanelCombo = 1028;
inline constexpr int kConnect = 1000;
inline constexpr int kPanelListManager = 1015;
// The remote side.
inline constexpr int kMultiSelectHint = 1032;
inline constexpr int kFilterLabel = 1033;
inline constexpr int kFilter = 1008;
inline constexpr int kRefresh = 1020;
inline constexpr int kFileList = 1001;
inline constexpr int kRemoteGroup = 1014;
inline constexpr int kViewData = 1003;
inline constexpr int kDelete = 1002;
inline constexpr int kRename = 1005;
inline constexpr int kBackupSelected = 1058;
inline constexpr int kBackupAll = 1059;
// The local side.
inline constexpr int kLocalFolderLabel = 1036;
inline constexpr int kLocalFolder = 1027;
inline constexpr int kBrowse = 1009;
inline constexpr int kLocalTree = 1006;
inline constexpr int kLocalGroup = 1035;
// Transfers.
inline constexpr int kCopy = 1034;
inline constexpr int kMove = 1026;
inline constexpr int kAutoCreateFolders = 1054;
inline constexpr int kAutoAddCsvExt = 1060;
inline constexpr int kTransferFiles = 1051;
inline constexpr int kTransferName = 1052;
inline constexpr int kTransferBytes = 1053;
inline constexpr int kOverallBar = 1040;
inline constexpr int kFileBar = 1042;
inline constexpr int kCancelTransfer = 1055;
inline constexpr int kLastTransferGroup = 1056;
inline constexpr int kLastTransferStatus = 1057;
// The About command of the window's menu.
inline constexpr int kAboutCommand = 16;
// Ctrl+O: a data-log file of this computer in the viewer (a command without a control).
inline constexpr int kOpenDataLog = 1061;
}  // namespace main_ids

namespace rename_ids {
inline constexpr int kOldName = 1037;
inline constexpr int kNewName = 1004;
}  // namespace rename_ids

const DialogTemplate& MainWindowTemplate();
const DialogTemplate& RenameFileTemplate();

}  // namespace qor
