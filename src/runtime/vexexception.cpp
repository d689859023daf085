#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>

#include <ctime>
#include <ostream>

VEXException::VEXException(const VEXString& file, int line, int error, const VEXString& message)
    : file_(file), line_(line), error_(error), message_(message), time_(std::time(nullptr)) {}

VEXException::VEXException(const VEXString& file, int line, int error, const VEXString& function, int result)
    : VEXException(file, line, error) {
    setMessage(function, result);
}

VEXException::~VEXException() = default;

void VEXException::setMessage(const VEXString& message) {
    message_ = message;
}

void VEXException::setMessage(const VEXString& function, int result) {
    message_ = function + "() returned error " + VEXUtility::numToString(result);
}

std::ostream& VEXException::dump(std::ostream& out) const {
    char when[26];
    vex_ctime(time_, when);
    out << "EXCEPTION  " << getInstanceName() << '\n';
    out << "WHAT       " << VEXUtility::getErrorString(error_) << '\n';
    out << "WHERE      " << file_ << " [" << std::to_string(line_) << "]\n";
    out << "WHEN       " << when;
    if (!message_.empty())
        out << "WHY        " << message_ << '\n';
    return out.flush();
}

void VEXException::trace(const unsigned long& component, VEXTrace& trace) const {
    if (!trace.accepts(component, VEX_LEVEL_ERROR))
        return;
    try {
        std::ostrstream text;
        text << getInstanceName() << '(' << VEXUtility::getErrorString(error_) << "), in " << file_ << '['
             << std::to_string(line_) << ']';
        if (!message_.empty())
            text << ":  " << message_;
        trace.write(nullptr, 0, component, VEX_LEVEL_ERROR, text);
    } catch (...) {
        // A failure to report must not take the place of the failure being reported.
    }
}
