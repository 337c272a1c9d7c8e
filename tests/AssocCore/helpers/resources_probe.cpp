// Prints the resources folder as a program finds it before it has made its application object, as the crash
// client and the first texts do.
#include "Resources.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", qUtf8Printable(Resources::directory()));
    return 0;
}
