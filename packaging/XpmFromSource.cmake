# Writes the XPM array of resources/AppIcon.cpp (SOURCE) as an XPM file (OUTPUT), so that the
# packaged icons are made from the icon the program shows.
file(READ ${SOURCE} text)
string(FIND "${text}" "[] = {" open)
string(FIND "${text}" "};" close REVERSE)
if(open EQUAL -1 OR close EQUAL -1 OR close LESS open)
  message(FATAL_ERROR "${SOURCE} holds no XPM array")
endif()
math(EXPR first "${open} + 6")
math(EXPR length "${close} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} rows)
file(WRITE ${OUTPUT} "/* XPM */\nstatic const char* qor_file_manager[] = {${rows}};\n")
