#pragma once
// The folder that each panel of a list collects into: its name made into one safe folder
// name, told apart by its address from any other panel whose folder would be the same.

#include "panels/NameIpRec.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The name as one folder name: "/", "\", ":" and control characters become "_". Empty when
// nothing usable is left (an empty name, "." or "..").
std::string SafeFolderName(std::string_view name);

// "a.b.c.d", with " port N" when the port is not the usual one.
std::string PanelAddressText(const CNameIpRec& panel);

// The folder names of the panels, in list order. A panel without a usable name gets its
// address; panels whose folders would be equal (in any letter case, as on the file systems
// of other computers) get their address in brackets after the name, and a number after that
// while two are still equal.
std::vector<std::string> PanelFolderNames(std::span<const CNameIpRec> panels);
