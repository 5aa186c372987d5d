#pragma once
// The About box: the program's name and version.

#include "dialog/DialogBehaviour.h"

#include <string>

class CAboutDlg final : public qor::CDialogBehaviour {
public:
    explicit CAboutDlg(std::string version) : m_strVersion(std::move(version)) {}

    void OnInitDialog() override;

private:
    std::string m_strVersion;
};
