#pragma once

// What the process entry hands the shell (the part of Quorvalen that shows windows) once something must be
// shown. The shell is a module of its own, loaded only then, so that a start that hands its batch over or
// forwards without a question never loads the window system's libraries. It is built with its own copies of
// everything below it: only plain data crosses.
struct ShellStart
{
    // Changes whenever this structure does; a module built for another one is not run.
    static constexpr int currentVersion = 3;
    static constexpr const char* entryPoint = "quorvalen_shell_main";
    using Main = int (*)(const ShellStart*);

    int version = currentVersion;
    // The program's own name (argv[0]).
    const char* program = "";
    // The batch: fully encoded URLs in order, and the launcher's activation token (UTF-8, may be empty).
    const char* const* urls = nullptr;
    int urlCount = 0;
    const char* activationToken = "";
    // The listening socket won at the election (-1: none), and the socket file to remove when it closes
    // (empty: none).
    int listeningSocket = -1;
    const char* socketPath = "";
    bool hidesSetupWarnings = false;
    // Another Quorvalen holds the lock and took nothing from this start. With nothing to forward the shell
    // only says so, and ends with status 1; with a batch it forwards it, and never becomes interactive.
    bool runningDoesNotAnswer = false;
};
