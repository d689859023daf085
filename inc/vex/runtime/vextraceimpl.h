#pragma once

#include <vex/runtime/vexstring.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

/// The library's identification: lines of the form "Key: value".
extern const char vexzrt_SCCSInfo[];

/// The file behind a VEXTrace, with its buffer.
///
/// Two locks guard it. The mutex guards the buffer, the records that wait for the file and the settings, and
/// is held only for moments: no thread waits for another process while it holds it. The turn at the file
/// belongs to the one thread that writes records to the file, waits for other processes' hold on it, and
/// rotates it; that thread takes the mutex only to take records and to settle them. Whoever changes the
/// descriptor, the name, the options or the header texts holds both, the turn first.
class VEXTraceImpl {
public:
    static constexpr unsigned int s_maxBufSize = 2048;
    static constexpr char s_defaultName[] = "vexpak.trace";
    static constexpr char s_turnOnMsg[] = ">>>>> VEXTrace turned on  <<<<<";
    static constexpr char s_turnOffMsg[] = ">>>>> VEXTrace turned off <<<<<";
    static constexpr char s_startInit[] = ">>>>> VEXTrace turned on (static initialization) <<<<<";

    /// The sizes of the two header texts, with their NULs. Longer texts are cut.
    static constexpr unsigned int systemTextSize = 256;
    static constexpr unsigned int versionTextSize = 1024;

    VEXTraceImpl(const unsigned long& options, const unsigned int& fileSize, const unsigned int& fileCount);
    VEXTraceImpl(const VEXTraceImpl&) = delete;
    VEXTraceImpl& operator=(const VEXTraceImpl&) = delete;
    ~VEXTraceImpl();

    /// Adds a record to the buffer, behind the records that wait for the file; a full buffer is first set to
    /// wait for the file itself. Returns whether records must now reach the file: when some wait, the
    /// buffer holds more than the file's size, or the options ask for each record at once. The caller
    /// holds the mutex.
    bool bufferedWrite(const char* file, unsigned int line, const unsigned long& level, const char* message,
                       unsigned int length, const unsigned long& threadId, unsigned int depth);

    /// Writes the fields of `uname` to `out`, which holds systemTextSize bytes.
    static void GetOpsysData(char* out);
    /// Appends the line of `text` that starts at `key` to `out`, which holds versionTextSize bytes.
    void GetValue(char* out, const char* text, const char* key);
    /// Appends the name, version and revision lines of `versionBlock` in the same way.
    void GetSCCSData(char* out, const char* versionBlock);

private:
    friend class VEXTrace;

    /// What became of records that a thread took for the file.
    enum class Flushed : int { WRITTEN, CUT, UNLOCKED, STUCK };

    /// The records taken for the file, and the position in the series of records where they end.
    struct Taken {
        std::vector<unsigned char> bytes;
        std::uint64_t end = 0;
        std::size_t kept = 0;  ///< how many of the bytes, whole records, reached the file
    };

    bool isOpen() const { return open_; }
    /// Under both locks: takes the file and writes the notices that start it to the buffer.
    bool start(int fd, const char* path);
    /// Under the mutex: writes the turn-off notice, after which the trace takes no record.
    void beginStop();
    /// Under both locks: closes the file and forgets its settings.
    void endStop();
    /// Writes a record at the calling thread's `depth`, which an entry raises first and an exit lowers after.
    bool writeNested(const char* file, unsigned int line, unsigned long level, const char* message,
                     unsigned int length, unsigned long& depth);
    bool writeNotice(const char* text);
    /// Under both locks: takes every record that waits, with the sizes in force.
    Taken take();
    /// Under both locks: records what became of what `take` gave, which goes back to wait if the file could
    /// not be locked.
    void settle(Taken& taken, Flushed flushed);
    /// Under the mutex: whether the record that ends at `end` has reached the file. False while it waits.
    bool reached(std::uint64_t end) const;
    /// With the turn at the file, and not the mutex: appends the records taken under the file lock, each
    /// whole or not at all, and rotates a file that has grown past its size.
    Flushed flush(Taken& taken);
    /// With the turn at the file: locks the file that the trace's path names, and gives its size (-1 for
    /// unknown). False when the lock cannot be had.
    bool lockFile(long& size);
    /// With the turn at the file: opens the trace's path again, in place of a file that it no longer names.
    /// Returns whether it did.
    bool followPath();
    /// With the turn at the file, under the file lock: rotates the file, which holds `size` bytes.
    bool rotate(long size);
    /// The name of the copy with this number.
    std::string copyName(unsigned int number) const;
    /// Whether a new copy took the place of the newest, which it does only once it is whole on disk.
    bool keepCopy() const;
    /// Removes copies to make room for a new one; whether it removed any.
    bool makeRoom() const;
    void writeHeader();
    void dropFile();
    /// Whether the descriptor is the file that `start` took, or one that the trace followed the path to, in a
    /// child that may have been given its descriptors before its parent opened that file.
    bool ownsFile() const;
    /// In a child, whose parent may have held the locks in threads that the child does not have.
    void renewAfterFork();

    int fd_ = -1;
    /// The file that `start` took, or that the path named since, by its device and inode, and the one it
    /// took the place of when the trace last followed the path.
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::uint64_t earlierDevice_ = 0;
    std::uint64_t earlierInode_ = 0;
    unsigned long options_;
    unsigned int fileSize_;
    unsigned int fileCount_;
    /// Tells each thread's depth in this trace apart from that in another trace made at the same address.
    const std::uint64_t serial_;
    void* mutex_ = nullptr;
    void* turnMutex_ = nullptr;  ///< the turn at the file
    /// The id of the process for which the locks were made; they are made anew in a child.
    std::atomic<unsigned long> process_;
    /// Whether a thread holds the mutex, and whether one is turning the trace on or off: what a child,
    /// which cannot know how far that thread got, must not trust.
    std::atomic<bool> held_{false};
    std::atomic<bool> changing_{false};
    bool open_ = false;  ///< whether records are taken
    unsigned int used_ = 0;
    unsigned char buffer_[s_maxBufSize] = {};
    /// Records taken from the buffer that wait for the file, in their order, before those in the buffer.
    std::vector<unsigned char> waiting_;
    /// Positions in the series of records given to this trace: where the last one ends, up to where all
    /// have reached the file or been lost, and the last stretch that was lost.
    std::uint64_t queued_ = 0;
    std::uint64_t settled_ = 0;
    std::uint64_t lostFrom_ = 0;
    std::uint64_t lostTo_ = 0;
    /// The file's size and count for the records that the turn at the file writes now.
    unsigned int turnSize_ = 0;
    unsigned int turnCount_ = 0;
    /// With the turn at the file: how much of a live file that could not be emptied its copy was last found
    /// to hold (-1 for unknown), and the size of the file when this trace last wrote to it.
    long copied_ = -1;
    long lastSize_ = -1;
    /// With the turn at the file: whether this process said in the file that it could not copy it, whether
    /// the last copy it tried lacked room, and whether the last records it wrote were cut short.
    bool uncopiedNoticed_ = false;
    bool copyLackedRoom_ = false;
    bool cutShort_ = false;
    /// With the turn at the file: the writes since the path was last looked up, and whether the file had no
    /// link then.
    unsigned int writesSinceLook_ = 0;
    bool lookedUnlinked_ = false;
    VEXString fileName_;
    char systemText_[systemTextSize] = {};
    char versionText_[versionTextSize] = {};
};
