// A plain library whose function the plug-in "wrapper" registers as its entry.

extern "C" void* helperEntry(void*) {
    static char text[] = "from-helper";
    return text;
}
