#pragma once

// What the process entry hands the forward module (the forward that needs no question: the platform, no
// window system) for a start with files or links. Like the shell, the module has its own copies of everything
// below it: only plain data crosses, and the module writes its answer into `left`.
struct ForwardStart
{
    // Changes whenever this structure does; a module built for another one is not run.
    static constexpr int currentVersion = 4;
    static constexpr const char* entryPoint = "quorvalen_forward_main";
    using Main = int (*)(ForwardStart*);

    int version = currentVersion;
    // The batch: fully encoded URLs in order.
    const char* const* urls = nullptr;
    int urlCount = 0;
    // What became of each URL, filled in by the module, one per URL.
    enum Fate : unsigned char
    {
        opened = 0,
        // Left for the shell: a question, a file no route covers.
        left = 1,
        // Not opened, nor left for a question: a file that does not exist, a link no app opens.
        missing = 2,
        noApp = 3,
        // Left for the shell, which tries once more: its app could not be started.
        notStarted = 4,
    };
    unsigned char* fates = nullptr;
    // Told, for each URL whose app could not be started, the app's name and the desktop's reason (UTF-8).
    void (*tellNotStarted)(void* context, int url, const char* appName, const char* reason) = nullptr;
    void* tellNotStartedContext = nullptr;
};
