/*
 * Puts a real main window on a fake view, in-memory settings, scripted prompts and temporary
 * folders, so that a test works it by clicks and typing and reads the outcome from the view, the
 * store or the window. Settings and extra panels have to be in place before Open, because the
 * window takes them in while opening. Open adds the test's own panel and runs the deferred
 * start-up work; Connect comes after it.
 */
#pragma once
// The main window's behaviour on a fake view, with an application shell on memory settings.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "link/CommInterface.h"
#include "resources/MainWindowTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "window/QorFileListDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace qortest {

inline constexpr const char* kPanelKey = "OLK\\OLK Remote File Manager\\PanelDetails";
inline constexpr const char* kPrefsKey = "OLK\\OLK Remote File Manager\\User Preferences";
inline const std::string kBaseTitle = "OLK Remote File Manager 1.1.12";
inline const std::string kRefused = CCommInterface::ErrorMessage(24);  // "File System Error."

class FileListWindow : public ::testing::Test {
protected:
    // The sort direction is static and outlives each window, so it is reset here; otherwise a
    // test's first column click would depend on the tests run before it.
    FileListWindow() { CQorFileListDlg::s_bSortAscending = true; }

    // The panel list holds the emulated panel (and maybe others); the window opens.
    void Open(int port, const std::string& name = "Sim")
    {
        // This panel goes behind those already added: after one earlier entry its index is 1.
        m_shell.m_panelList.Add(CNameIpRec(name, {127, 0, 0, 1}, port));
        m_view.Open(m_window);
        m_view.RunDeferred();
    }

    void Connect() { m_view.Click(qor::main_ids::kConnect); }

    // Names column, top to bottom.
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (int r = 0; r < m_view.GetRowCount(qor::main_ids::kFileList); ++r)
            names.push_back(m_view.GetCell(qor::main_ids::kFileList, r, 1));
        return names;
    }

    // A name not listed fails the test and gives row 0 instead of a position past the end.
    int RowOf(const std::string& name) const
    {
        const std::vector<std::string> names = ListedNames();
        const auto it = std::find(names.begin(), names.end(), name);
        EXPECT_NE(it, names.end()) << name;
        return it == names.end() ? 0 : static_cast<int>(it - names.begin());
    }

    // Selects exactly these names, clicking the first and Ctrl-clicking the rest.
    void Select(std::initializer_list<std::string> names)
    {
        bool first = true;
        for (const std::string& name : names) {
            if (first)
                m_view.ClickRow(qor::main_ids::kFileList, RowOf(name));
            else
                m_view.CtrlClickRow(qor::main_ids::kFileList, RowOf(name));
            first = false;
        }
    }

    bool IsConnected() const { return m_window.m_pConnectedPanel != nullptr; }

    // The local folder tree's only drive.
    std::vector<DRIVE_ROOT> Drives() const { return {{m_disk.Path(), "", qor::TreeIcon::Drive}}; }

    // Declaration order matters: the shell is built from the members above it, and the window from
    // the shell.
    qortest::TempDir m_documents;
    qortest::TempDir m_disk;
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
    CQorFileListDlg m_window{m_shell, [this] { return Drives(); }};
    FakeDialogView m_view{qor::MainWindowTemplate()};
};

}  // namespace qortest
