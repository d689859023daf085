#pragma once

#include <vex/runtime/vexstring.h>

#include <cstdint>
#include <string>

/// The library's identification: lines of the form "Key: value".
extern const char vexzrt_SCCSInfo[];

/// The file behind a VEXTrace, with its buffer. The VEXTrace holds its mutex around every call.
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

    /// Adds a record to the buffer, and flushes as the options and the sizes ask.
    bool bufferedWrite(const char* file, unsigned int line, const unsigned long& level, const char* message,
                       unsigned int length, const unsigned long& threadId, unsigned int depth);
    /// Appends whole records under the file lock, empties the buffer and rotates a file that is too large.
    bool flush(const void* data, unsigned int length);
    void closeFile();

    /// Writes the fields of `uname` to `out`, which holds systemTextSize bytes.
    static void GetOpsysData(char* out);
    /// Appends the line of `text` that starts at `key` to `out`, which holds versionTextSize bytes.
    void GetValue(char* out, const char* text, const char* key);
    /// Appends the name, version and revision lines of `versionBlock` in the same way.
    void GetSCCSData(char* out, const char* versionBlock);

private:
    friend class VEXTrace;

    bool isOpen() const { return fd_ != -1; }
    bool start(int fd, const char* path);
    void stop();
    /// Writes a record at the calling thread's `depth`, which an entry raises first and an exit lowers after.
    bool writeNested(const char* file, unsigned int line, unsigned long level, const char* message,
                     unsigned int length, unsigned long& depth);
    bool writeNotice(const char* text, const char* file = nullptr, unsigned int line = 0);
    bool flushBuffer() { return flush(buffer_, used_); }
    bool rotate();
    /// The name of the copy with this number.
    std::string copyName(unsigned int number) const;
    void keepCopy() const;
    bool repeatHeader();
    void dropFile();

    int fd_ = -1;
    unsigned long options_;
    unsigned int fileSize_;
    unsigned int fileCount_;
    /// Tells each thread's depth in this trace apart from that in another trace made at the same address.
    const std::uint64_t serial_;
    void* mutex_ = nullptr;
    bool repeatingHeader_ = false;
    bool emptiable_ = true;  ///< false once the live file could not be emptied, or its copy says so
    unsigned int used_ = 0;
    unsigned char buffer_[s_maxBufSize] = {};
    VEXString fileName_;
    char systemText_[systemTextSize] = {};
    char versionText_[versionTextSize] = {};
};
