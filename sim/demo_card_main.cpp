// qor-demo-card: writes the demonstration card into a folder that does not exist yet.

#include "sim/DemoCard.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: qor-demo-card DIR\n  writes the demonstration card into DIR, which must not exist\n", stderr);
        return 2;
    }
    std::string error;
    if (!qorsim::WriteDemoCard(argv[1], error)) {
        std::fprintf(stderr, "qor-demo-card: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
