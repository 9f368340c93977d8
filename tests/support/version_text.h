// The program's version as its screens and messages show it, taken from the
// build's one version (CMakeLists.txt, through app/version.h).
#pragma once

#include <string>

#include "app/version.h"

// The main screen's title: "Tolvane - Version " and the version.
inline std::string Title_Text() { return std::string("Tolvane - Version ") + Version; }
inline int Title_Width() { return static_cast<int>(Title_Text().size()); }
// What --version prints.
inline std::string Version_Line() { return std::string("Tolvane ") + Version + "\n"; }
