#include "transfer/TransferHost.h"

// A host shows only what it has a place for: the display steps do nothing unless overridden.

void ITransferHost::SetTransferMode(bool, int, int) {}
void ITransferHost::SetFilesText(const std::string&) {}
void ITransferHost::StepOverallBar() {}
void ITransferHost::SetCurrentFileText(const std::string&) {}
void ITransferHost::ShowTransferProgress(std::int64_t, std::int64_t) {}
void ITransferHost::FileFetchStarted(std::string_view, std::int64_t) {}
void ITransferHost::FileFetchEnded(bool) {}
void ITransferHost::SelectLocalFolder(const std::filesystem::path&) {}
void ITransferHost::ShowLocalFiles(const std::vector<std::filesystem::path>&) {}
void ITransferHost::ShowWaitCursor(bool) {}
void ITransferHost::BeginRemoteDelete() {}
void ITransferHost::EndRemoteDelete(bool) {}
