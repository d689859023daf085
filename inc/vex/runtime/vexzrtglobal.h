#pragma once

/// The library's process-wide state. Loading the library creates one instance and unloading destroys it,
/// so applications need none. The state lives as long as any instance does.
class VEXZRTGlobal {
public:
    VEXZRTGlobal();
    VEXZRTGlobal(const VEXZRTGlobal&) = delete;
    VEXZRTGlobal& operator=(const VEXZRTGlobal&) = delete;
    ~VEXZRTGlobal();

    /// Binds the system library and creates the trace and the table of plug-ins.
    static void init();
    /// Closes the plug-ins, the last loaded first (so a plug-in that loaded another while it was opened is
    /// closed before that other), and destroys what `init` made. From then on nothing is traced and no
    /// plug-in is loaded; everything else goes on working. Never throws.
    static void fini();

    /// Whether T.61 (Teletex) text is read and written as Latin-1. False at first.
    static void setT61asLatin1(bool asLatin1);
    static bool treatT61asLatin1();
};

/// Marks the end of start-up in the trace, and turns the trace off.
class VEXStaticInitCleanup {
public:
    VEXStaticInitCleanup();
};

/// The canonical path of the library's own file, for the caller to `free`; null when it is not known. It is
/// resolved once, as the library loads, so that what the program later does to its working folder does not
/// change it, and neither `init` nor `fini` resolves or forgets it.
extern "C" char* vexzrt_loaded_from();
