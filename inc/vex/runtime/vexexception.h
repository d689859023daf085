#pragma once

#include <vex/runtime/vexerrors.h>
#include <vex/runtime/vexidentity.h>
#include <vex/runtime/vexstring.h>

#include <iosfwd>

class VEXTrace;

/// The first two arguments of every exception: `throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT)`.
#define VEX_HERE __FILE__, __LINE__

/// The base of every exception of the library: where it was thrown, its error code, why and when.
class VEXException {
public:
    VEXException(const VEXString& file, int line, int error, const VEXString& message = VEXString());
    /// For a call that failed. The message reads "function() returned error result".
    VEXException(const VEXString& file, int line, int error, const VEXString& function, int result);
    VEXException(const VEXException&) = default;
    VEXException& operator=(const VEXException&) = default;
    virtual ~VEXException();

    VEX_ROOT_IDENTITY(VEXException)

    /// Writes a report for people, one line for each of class, code, place, time and message.
    virtual std::ostream& dump(std::ostream& out) const;
    /// Writes a one-line error record if the trace lets it through. Never throws.
    virtual void trace(const unsigned long& component, VEXTrace& trace) const;

    void setMessage(const VEXString& message);
    void setMessage(const VEXString& function, int result);

    const VEXString& getFile() const { return file_; }
    int getLine() const { return line_; }
    int getError() const { return error_; }
    const VEXString& getMessage() const { return message_; }
    /// Seconds since 1970 at construction. A copy keeps the time of its source.
    long getTime() const { return time_; }

private:
    VEXString file_;
    int line_;
    int error_;
    VEXString message_;
    long time_;
};

/// Misuse of a buffer or an ASN.1 object, or an ASN.1 status met by a layer that throws.
class VEXASNException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXASNException, VEXException)
};
