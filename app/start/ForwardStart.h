#pragma once

// What the process entry hands the forward module (the forward that needs no question: the platform, no
// window system) for a start with files or links. Like the shell, the module has its own copies of everything
// below it: only plain data crosses, and the module writes its answer into `left`.
struct ForwardStart
{
    // Changes whenever this structure does; a module built for another one is not run.
    static constexpr int currentVersion = 2;
    static constexpr const char* entryPoint = "quorvalen_forward_main";
    using Main = int (*)(ForwardStart*);

    int version = currentVersion;
    // The batch: fully encoded URLs in order.
    const char* const* urls = nullptr;
    int urlCount = 0;
    // Filled in by the module, one per URL: 1 when it is left for the shell, 0 when it was opened.
    unsigned char* left = nullptr;
};
