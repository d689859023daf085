/*
 * Loads plug-ins through VEXLibraryManager::loadLibrary and checks which file is opened, which
 * entry comes back, what a failure says and in what order shutdown closes them. What the loader
 * learns lasts as long as the process: a name that failed once gives null later, and a plug-in
 * that was kept stays open until VEXZRTGlobal::fini. Tests that call fini therefore run in a child
 * process, and others start a separate program in a temporary folder. The plug-ins report on
 * standard error as they open and close, so the expected strings spell out the order of events.
 * The LoadingThreads tests make several threads load at once.
 */
#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexutility.h>
#include <vex/runtime/vexzrtglobal.h>

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <regex>

#include "support/errors.h"
#include "support/shell.h"
#include "support/system.h"
#include "support/trace.h"

using namespace test;
using testing::HasSubstr;

namespace {

VEXLibraryManager::Entry loadGreeter() {
    return VEXLibraryManager::loadLibrary("greeter",
                                          builtFile("tests/plugins/greeter/libgreeter.so").c_str());
}

// Serves as an entry whose address is compared; no test here calls it.
void* echo(void* argument) {
    return argument;
}

TEST(Loading, LooksBesideTheLibraryAndThenOnTheSearchPath) {
    const TempDir folder;
    folder.run("cp " + quoted(builtFile("lib")) + "/libvex7[sz]*.so " +
               quoted(builtFile("tests/plugins/greeter")) + "/*.so .");
    // The decoy's folder comes before "." on the search path, so "hello" in the first run can come
    // only from looking beside the library first. Once that copy is removed, the search path
    // yields "decoy". The closing 6162 is "ab" in hexadecimal, written by a static object of the
    // program as it is destroyed, after the plug-in has closed.
    const auto program = "LD_LIBRARY_PATH=" + quoted(builtFile("tests/plugins/greeter_decoy")) + ":. " +
                         quoted(builtFile("tests/runtime/linked"));

    EXPECT_EQ(folder.run(program), "opened;hello;closed;6162");
    folder.run("rm libgreeter.so");
    EXPECT_EQ(folder.run(program), "opened;decoy;closed;6162");
}

TEST(Loading, LooksBesideTheLibraryWhereverTheProgramMovesAfterwards) {
    const TempDir folder;
    folder.run("mkdir -p lib elsewhere/lib && cp " + quoted(builtFile("lib")) +
               "/libvex7[sz]*.so lib && cp " + quoted(builtFile("tests/plugins/greeter")) +
               "/*.so lib && cp lib/libvex7[sz]*.so elsewhere/lib && cp " +
               quoted(builtFile("tests/plugins/greeter_decoy")) + "/*.so elsewhere/lib");
    // The library is found through the relative folder lib, and the program then moves to
    // elsewhere, whose own lib holds the decoy. A loader that worked out its folder after the move
    // would print "decoy". The second word makes the program call init, or fini and init, after
    // the move, which must not make the loader look again from the new place.
    for (const char* again : {"", " init", " restart"})
        EXPECT_EQ(folder.run("LD_LIBRARY_PATH=lib " + quoted(builtFile("tests/runtime/linked")) +
                             " elsewhere" + again),
                  "opened;hello;closed;6162")
            << again;
}

TEST(Loading, TheLibraryCanBeUnloadedAndLoadedAgain) {
    // The program prints the path that the library reports for itself, so the expected path is
    // made canonical to match. It prints it once in each of two rounds and fails if the library is
    // still in memory after dlclose.
    const std::string library = std::filesystem::canonical(builtFile("lib/libvex7zrt.so"));
    EXPECT_EQ(TempDir().run(quoted(builtFile("tests/runtime/unloading")) + ' ' + quoted(library)),
              library + '\n' + library + '\n');
}

TEST(Loading, AMissingPluginThrowsOnceAndIsNotTriedAgain) {
    // No path is given, hence the empty place after the comma in the message. The failure is
    // remembered for the rest of the process, so another test in it that expects a throw must use
    // a different name.
    const VEXException failure = thrownBy([] { VEXLibraryManager::loadLibrary("nowhere"); });
    EXPECT_EQ(failure.getError(), VEX_ERR_LOAD_LIBRARY_FAILED);
    EXPECT_EQ(failure.getMessage(), "loadLibraryReally(nowhere, )() returned error 2");
    EXPECT_EQ(VEXLibraryManager::loadLibrary("nowhere"), nullptr);
}

TEST(Loading, AFailedLoadNamesTheLinesThatFailed) {
    constexpr char unit[] = "src/runtime/vexlibrarymanager.cpp";
    // Finds the line by the text of the throw statement, so the test follows the code when lines
    // move but has to change when that text does.
    const auto lineOf = [&](const std::string& function) {
        return sourceLine(unit, "throw loadFailure(VEX_HERE, \"" + function + '"');
    };
    VEXException failure(VEX_HERE, 0);
    const auto records = tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR, [&] {
        failure = thrownBy([] { VEXLibraryManager::loadLibrary("absent", "/nonexistent/libabsent.so"); });
    });
    EXPECT_EQ(failure.getFile(), unit);
    EXPECT_EQ(failure.getLine(), lineOf("loadLibraryReally"));
    const std::string opening =
        unit + ('[' + std::to_string(lineOf("vex_load_library")) + "]:  vex_load_library(");
    EXPECT_THAT(records, testing::Contains(HasSubstr(opening)));
}

// The first attempt's trace and every later attempt's failure name each file that was tried, and why the
// dynamic linker refused it: here one that needs a function that nothing defines, or none at all.
TEST(Loading, AFailedLoadSaysForEachFileTriedWhyItDidNotLoad) {
    // A null plugin leaves the file out altogether. In searched is the name that the dynamic
    // linker puts before its reason: with "." on the search path it is ./libvex7krrb.so when the
    // file is found, and the bare name when it is not.
    const struct {
        const char* plugin;
        const char* searched;
        const char* reason;
    } cases[] = {{"tests/plugins/unresolved", "./libvex7krrb.so", "undefined symbol: vexDefinedNowhere"},
                 {nullptr, "libvex7krrb.so", "cannot open shared object file: No such file or directory"}};
    // The result is errno, when the linker sets it.
    const auto withoutResults = [](const std::string& text) {
        return std::regex_replace(text, std::regex("returned error [0-9]+"), "returned error N");
    };
    for (const auto& [plugin, searched, reason] : cases) {
        const TempDir folder;
        folder.run("cp " + quoted(builtFile("lib")) + "/libvex7[sz]*.so .");
        if (plugin)
            folder.run("cp " + quoted(builtFile(plugin)) + "/libvex7krrb.so .");
        const std::string output =
            folder.run("LD_LIBRARY_PATH=. " + quoted(builtFile("tests/runtime/failedload")) + " trace");

        // The loader reports its own folder with links resolved, so the temporary folder's path is
        // resolved too before the texts are compared.
        const std::string beside = std::filesystem::canonical(folder.path()).string() + "/libvex7krrb.so";
        const std::string besideFailure =
            "vex_load_library(vex7krrb, " + beside + ")() returned error N: " + beside + ": " + reason;
        const std::string searchFailure =
            "vex_load_library(vex7krrb, libvex7krrb.so)() returned error N: " + std::string(searched) + ": " +
            reason;
        // The program attaches twice and prints a line each time. The first failure names just the
        // plug-in; the second, with another code, gives the reasons for both files in the order in
        // which they were tried.
        EXPECT_EQ(withoutResults(output),
                  "571011 loadLibraryReally(vex7krrb, )() returned error N\n"
                  "572003 vex7krrb failed to load: " +
                      besideFailure + "; " + searchFailure + "\n");
        std::vector<std::string> messages;
        for (const TraceRecord& record : readTrace(folder.path("trace")))
            messages.push_back(withoutResults(record.message));
        // Only the end is matched, because each message begins with the source file and line that
        // wrote it.
        EXPECT_THAT(messages, testing::Contains(testing::EndsWith("]:  " + besideFailure)));
        EXPECT_THAT(messages, testing::Contains(testing::EndsWith("]:  " + searchFailure)));
    }
}

TEST(Loading, ALibraryThatRegistersNothingHasNoEntryAndTracesWhy) {
    // The file itself loads, so this is a null entry and a trace record, not an exception as for a
    // missing file.
    const auto messages = tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR,
                                   [] { EXPECT_EQ(VEXLibraryManager::loadLibrary("vex7sys"), nullptr); });
    EXPECT_THAT(messages, testing::Contains(HasSubstr("vex7sys registered no entry")));
}

// The entry a plug-in registers while it is opened counts wherever its code is, here in a library it links.
TEST(Loading, AnEntryDefinedInALibraryThePluginLinksIsItsEntry) {
    const std::string file = builtFile("tests/plugins/wrapper/libwrapper.so");
    const VEXLibraryManager::Entry entry = VEXLibraryManager::loadLibrary("wrapper", file.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(static_cast<const char*>(entry(nullptr)), "from-helper");
    EXPECT_EQ(VEXLibraryManager::loadLibrary("wrapper", file.c_str()), entry);
}

// A registration withdraws only what it registered, though others registered the same function;
// removeLibEntries withdraws the function under every name.
TEST(Loading, EntriesMayBeRegisteredAndRemovedWithoutALoad) {
    const auto messages = tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR, [] {
        // This registration ends with the lambda and takes "first" with it, whereas the two names
        // added by addLibEntry have no owner and stay until they are removed.
        const VEXPluginRegistration first("first", echo);
        VEXLibraryManager::addLibEntry("second", echo);
        VEXLibraryManager::addLibEntry("third", echo);
        EXPECT_EQ(VEXLibraryManager::loadLibrary("first"), echo);
    });
    // ElementsAre allows exactly three records, in the order of registration, so the load of
    // "first", which finds its entry, adds none.
    EXPECT_THAT(messages, testing::ElementsAre(HasSubstr(":  first entry not found"), HasSubstr("second"),
                                               HasSubstr("third")));
    EXPECT_ERROR(VEXLibraryManager::loadLibrary("first"), VEXException, VEX_ERR_LOAD_LIBRARY_FAILED);
    EXPECT_EQ(VEXLibraryManager::loadLibrary("second"), echo);
    // Without this both names would stay registered for the rest of the process. Once they are
    // gone, a load looks for a real file, and as the first failure for each name it throws.
    VEXLibraryManager::removeLibEntries(echo);
    for (const char* name : {"second", "third"})
        EXPECT_ERROR(VEXLibraryManager::loadLibrary(name), VEXException, VEX_ERR_LOAD_LIBRARY_FAILED) << name;
}

// Plug-ins whose entry is one function, of a library that both link: closing one takes nothing from the
// other, so shutdown closes each.
TEST(Loading, PluginsThatRegisterOneFunctionAreEachClosedAtShutdown) {
    inChildProcess([] {
        testing::internal::CaptureStderr();
        const auto wrapper = VEXLibraryManager::loadLibrary(
            "wrapper", builtFile("tests/plugins/wrapper/libwrapper.so").c_str());
        const auto twin =
            VEXLibraryManager::loadLibrary("twin", builtFile("tests/plugins/twin/libtwin.so").c_str());
        // The plug-ins are closed from here on, so the two entries may be compared below but not
        // called.
        VEXZRTGlobal::fini();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "opened wrapper;opened twin;closed twin;closed wrapper;");
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(twin, wrapper);
    });
}

TEST(Loading, ShutdownClosesPluginsAndLaterUseIsHarmless) {
    inChildProcess([] {
        loadGreeter();
        { const VEXZRTGlobal another; }
        // Capturing starts after the greeter has opened and the second VEXZRTGlobal has come and
        // gone. If the end of that object closed the plug-in, "closed;" would be written too early
        // to be captured and the check below would fail.
        testing::internal::CaptureStderr();
        {
            const TempDir folder;
            VEXTrace::s_defaultTracePtr->turnOn(0, VEX_TRACE_ALL, VEX_TRACE_ALL, folder.path("t").c_str(),
                                                9999, 1);
            // The scope ends after fini has shut the trace down, and before folder is removed,
            // since locals are destroyed in reverse order. Its closing record must do no harm.
            VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "outlives the trace");
            VEXZRTGlobal::fini();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "closed;");

        { const VEXPluginRegistration late("late", echo); }
        // After shutdown a load gives null instead of throwing or opening the file again, while
        // functions that need no plug-in still work and a second fini is accepted.
        EXPECT_EQ(loadGreeter(), nullptr);
        EXPECT_EQ(VEXUtility::hexStringToBinary("00ff").getLength(), 2U);
        VEXZRTGlobal::fini();
    });
}

// The plug-in that loaded another while it was opened is loaded after it, and closed before it, so that its
// destruction may still use the other.
TEST(Loading, ShutdownClosesAPluginBeforeOneThatItLoadedWhileItWasOpened) {
    inChildProcess([] {
        testing::internal::CaptureStderr();
        const auto outer =
            VEXLibraryManager::loadLibrary("outer", builtFile("tests/plugins/outer/libouter.so").c_str());
        ASSERT_NE(outer, nullptr);
        EXPECT_STREQ(static_cast<const char*>(outer(nullptr)), "hello");
        VEXZRTGlobal::fini();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "opened;outer closed: hello;closed;");
    });
}

// A deadlock ends in the timeout's status, 124.
TEST(LoadingThreads, ALoadFromAStaticInitialiserWaitsForNoOtherThread) {
    // The module's initialiser pauses for 300 before it loads the greeter, while the main thread
    // starts the same load after 100. So the main thread is in its load while the other one is
    // still inside dlopen; if each waited for the other, neither would finish.
    const std::string program = "timeout 20 " + quoted(builtFile("tests/runtime/reentrant_load")) + ' ' +
                                quoted(builtFile("tests/plugins/reentrant/libreentrant.so"));
    const Outcome besideAnother =
        TempDir().attempt(program + ' ' + quoted(builtFile("tests/plugins/greeter/libgreeter.so")));
    EXPECT_EQ(besideAnother.status, 0);
    // One "opened" and one "closed" around two replies: both threads got the same loaded plug-in.
    EXPECT_EQ(besideAnother.output, "opened;hello;hello;closed;");
    const Outcome itself = TempDir().attempt(program);
    EXPECT_EQ(itself.status, 0);
    // The load from inside the module is refused with this code, because its own opening has not
    // finished; the outer load then completes and the program ends with 0.
    EXPECT_EQ(itself.output, std::to_string(VEX_ERR_STILL_LOADING) + ';');
}

// In a process of its own, since the plug-in stays loaded, and other tests load it afresh.
TEST(LoadingThreads, RacingCallersAllGetTheEntry) {
    inChildProcess([] {
        onThreads(4, [](int) {
            const auto entry = loadGreeter();
            // In a lambda ASSERT_NE returns from the lambda alone, which keeps this thread from
            // calling a null entry.
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(static_cast<char*>(entry(nullptr)), "hello");
        });
    });
}

// Each thread opens its own file, and the plug-in's initialisers register from both; the file whose opening
// is published first stays loaded, and its entry is the one every caller gets, now and later.
TEST(LoadingThreads, CallersOfOneNameFromTwoFilesGetTheEntryOfTheFileKept) {
    inChildProcess([] {
        const std::string files[] = {builtFile("tests/plugins/greeter/libgreeter.so"),
                                     builtFile("tests/plugins/greeter_decoy/libgreeter.so")};
        VEXLibraryManager::Entry entries[2] = {};
        onThreads(2, [&](int index) {
            entries[index] = VEXLibraryManager::loadLibrary("greeter", files[index].c_str());
        });
        ASSERT_NE(entries[0], nullptr);
        EXPECT_EQ(entries[0], entries[1]);
        // The name decides, not the path: files[0] gives the kept entry even if files[1] won the
        // race. Which one wins is open, so either reply is accepted below.
        EXPECT_EQ(VEXLibraryManager::loadLibrary("greeter", files[0].c_str()), entries[0]);
        for (const auto entry : entries)
            EXPECT_THAT(static_cast<char*>(entry(nullptr)),
                        testing::AnyOf(testing::StrEq("hello"), testing::StrEq("decoy")));
    });
}

// As above with two files whose entry is one function, of a library that both link: closing the other
// file takes nothing from the one kept, whose entry callers get later without opening anything.
TEST(LoadingThreads, TheFileKeptKeepsItsEntryThoughTheOtherRegisteredTheSameFunction) {
    inChildProcess([] {
        const std::string files[] = {builtFile("tests/plugins/wrapper/libwrapper.so"),
                                     builtFile("tests/plugins/wrapper_twin/libwrapper.so")};
        VEXLibraryManager::Entry entries[2] = {};
        // Capturing has to start before the threads do, since the expected text includes both
        // openings.
        testing::internal::CaptureStderr();
        onThreads(2, [&](int index) {
            entries[index] = VEXLibraryManager::loadLibrary("wrapper", files[index].c_str());
        });
        // These loads come before the captured text is read, so a file opened again here would
        // show up as a further "opened wrapper;". The single "closed wrapper;" is the file that
        // lost.
        for (const std::string& file : files)
            EXPECT_EQ(VEXLibraryManager::loadLibrary("wrapper", file.c_str()), entries[0]) << file;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "opened wrapper;opened wrapper;closed wrapper;");
        ASSERT_NE(entries[0], nullptr);
        EXPECT_EQ(entries[1], entries[0]);
        EXPECT_STREQ(static_cast<const char*>(entries[0](nullptr)), "from-helper");
    });
}

TEST(LoadingThreads, AMissingPluginThrowsOnceAmongRacingCallers) {
    inChildProcess([] {
        // A name throws just once in a process, so each repeat of the race needs a new one.
        for (const char* name : {"missing1", "missing2", "missing3", "missing4"}) {
            std::atomic<int> failures{0}, nulls{0};
            onThreads(8, [&](int) {
                try {
                    if (!VEXLibraryManager::loadLibrary(name))
                        ++nulls;
                } catch (const VEXException& failure) {
                    EXPECT_EQ(failure.getError(), VEX_ERR_LOAD_LIBRARY_FAILED);
                    ++failures;
                }
            });
            // One throw and seven nulls account for all eight threads, so none got an entry or a
            // second exception.
            EXPECT_EQ(failures, 1) << name;
            EXPECT_EQ(nulls, 7) << name;
        }
    });
}

}  // namespace
