// page_files.h — the board's page, built into the program from web/page/
// (index.html with board.css and board.js put in its place at build time).
#pragma once

#include <string_view>

namespace tiva::web {

// The page's HTML, with "@NONCE@" where each response puts its own nonce
// for the inline style and script.
std::string_view BoardPage();

}  // namespace tiva::web
