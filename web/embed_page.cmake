# cmake -DPAGE_DIR=... -DOUT=... -P embed_page.cmake: web/page/index.html
# with board.css and board.js put in place of their marker lines, written
# as a C++ byte array (a string literal would be too long for -pedantic).
file(READ ${PAGE_DIR}/index.html page)
file(READ ${PAGE_DIR}/board.css css)
file(READ ${PAGE_DIR}/board.js js)
string(REPLACE "<!--board.css-->" "${css}" page "${page}")
string(REPLACE "<!--board.js-->" "${js}" page "${page}")
file(WRITE ${OUT}.page "${page}")
file(READ ${OUT}.page hex HEX)
file(REMOVE ${OUT}.page)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.new "// Generated from web/page/ by web/embed_page.cmake.\n#include \"web/page_files.h\"\n\nnamespace tiva::web {\n\nnamespace {\nconstexpr unsigned char kPage[${size}] = {\n${bytes}};\n}  // namespace\n\nstd::string_view BoardPage() { return {reinterpret_cast<const char*>(kPage), sizeof kPage}; }\n\n}  // namespace tiva::web\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
