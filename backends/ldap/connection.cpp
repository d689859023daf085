#include "connection.h"

#include <vex/store/directory/vexdirexception.h>

#include <poll.h>
#include <pthread.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <mutex>

namespace directory {
namespace {

constexpr timeval patience = {10, 0};
// Room for the largest CRLs, yet a server cannot make us allocate whatever it likes.
constexpr ber_len_t largestAnswer = 256 * 1024 * 1024;
// Each value becomes an object of its own, which takes far more than a small value's octets.
constexpr int mostValues = 1000;

// libldap writes to its socket without MSG_NOSIGNAL, so a server that has gone could end the process.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() {
        sigemptyset(&brokenPipe_);
        sigaddset(&brokenPipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe_, &earlier_);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;
    ~BrokenPipeGuard() {
        // An application that blocks the signal itself deals with it itself.
        if (sigismember(&earlier_, SIGPIPE))
            return;
        const timespec atOnce{};
        sigtimedwait(&brokenPipe_, nullptr, &atOnce);
        pthread_sigmask(SIG_SETMASK, &earlier_, nullptr);
    }

private:
    sigset_t brokenPipe_;
    sigset_t earlier_;
};

// A failure names the caller's `file` and `line`, where libldap was called.
void check(const char* file, int line, int result, int error, const char* function) {
    if (result == LDAP_SUCCESS)
        return;
    const VEXDIRException failure(file, line, error, function, result);
    throw VEXDIRException(file, line, error, failure.getMessage() + " (" + ldap_err2string(result) + ")");
}

// libldap would read a blank or a comma as the start of another server, and no host as its configured one.
bool isOneHost(std::string_view host) {
    constexpr char allowed[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_:";
    return !host.empty() && host.find_first_not_of(allowed) == std::string_view::npos;
}

std::string urlOf(const VEXDIRConnectInfo::LDAP& info, int error) {
    const std::string host(info.hostName.data(), info.hostName.length());
    if (!isOneHost(host) || info.port < 0 || info.port > std::numeric_limits<std::uint16_t>::max())
        throw VEXDIRException(VEX_HERE, error, "The host or the port is not valid");
    const bool isIPv6 = host.find(':') != std::string::npos;
    return "ldap://" + (isIPv6 ? '[' + host + ']' : host) + ':' + std::to_string(portOrDefault(info.port));
}

// The first call into libldap sets up its globals, and must not race with another.
int initialize(LDAP** handle, const std::string& url) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    return ldap_initialize(handle, url.c_str());
}

// With a blocking socket, a server that stops in the middle of an answer would outlast any timeout.
void limitReading(LDAP* handle, int error) {
    Sockbuf* socket = nullptr;
    check(VEX_HERE, ldap_get_option(handle, LDAP_OPT_SOCKBUF, &socket), error, "ldap_get_option");
    ber_len_t limit = largestAnswer;
    ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_MAX_INCOMING, &limit);
    ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_NONBLOCK, LBER_OPT_ON);
}

bool refusesCredentials(int result) {
    return result == LDAP_INVALID_CREDENTIALS || result == LDAP_INAPPROPRIATE_AUTH ||
           result == LDAP_INVALID_DN_SYNTAX;
}

}  // namespace

void Connection::Unbind::operator()(LDAP* handle) const {
    const BrokenPipeGuard guard;
    ldap_unbind_ext_s(handle, nullptr, nullptr);
}

Connection::Connection(const VEXDIRConnectInfo::LDAP& info, int error) {
    // Some servers report success for this, without checking anything (RFC 4513, 5.1.2).
    if (info.userName.length() != 0 && info.userPassword.empty())
        throw VEXDIRException(VEX_HERE, VEXDIR_ERR_INVALID_CREDENTIALS, "The user has no password");
    open(info, error);
    bind(info, error);
}

void Connection::open(const VEXDIRConnectInfo::LDAP& info, int error) {
    LDAP* handle = nullptr;
    check(VEX_HERE, initialize(&handle, urlOf(info, error)), error, "ldap_initialize");
    handle_.reset(handle);

    const int version = info.ldapVersion == VEXDIRConnectInfo::VERSION_2 ? LDAP_VERSION2 : LDAP_VERSION3;
    const std::pair<int, const void*> options[] = {{LDAP_OPT_PROTOCOL_VERSION, &version},
                                                   {LDAP_OPT_REFERRALS, LDAP_OPT_OFF},
                                                   {LDAP_OPT_RESTART, LDAP_OPT_ON},
                                                   {LDAP_OPT_NETWORK_TIMEOUT, &patience},
                                                   {LDAP_OPT_TIMEOUT, &patience}};
    for (const auto& [option, value] : options)
        check(VEX_HERE, ldap_set_option(handle, option, value), error, "ldap_set_option");
    check(VEX_HERE, ldap_connect(handle), error, "ldap_connect");
    limitReading(handle, error);
}

void Connection::bind(const VEXDIRConnectInfo::LDAP& info, int error) {
    const BrokenPipeGuard guard;
    const std::string_view text = info.userPassword.get().chars();
    berval password{text.size(), const_cast<char*>(text.data())};
    const int result = ldap_sasl_bind_s(handle_.get(), VEXString(info.userName).c_str(), LDAP_SASL_SIMPLE,
                                        &password, nullptr, nullptr, nullptr);
    check(VEX_HERE, result, refusesCredentials(result) ? VEXDIR_ERR_INVALID_CREDENTIALS : error,
          "ldap_sasl_bind_s");
}

// Between queries a server has nothing to say but goodbye.
bool Connection::isAlive() const {
    pollfd socket{-1, POLLIN, 0};
    return handle_ && ldap_get_option(handle_.get(), LDAP_OPT_DESC, &socket.fd) == LDAP_SUCCESS &&
           socket.fd >= 0 && poll(&socket, 1, 0) == 0;
}

std::vector<VEXBuffer> Connection::read(const std::string& dn, const std::string& attribute) {
    const BrokenPipeGuard guard;
    std::string binary = attribute + ";binary";
    char* attributes[] = {binary.data(), nullptr};
    LDAPMessage* received = nullptr;
    const int result = ldap_search_ext_s(handle_.get(), dn.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)",
                                         attributes, 0, nullptr, nullptr, nullptr, LDAP_NO_LIMIT, &received);
    const std::unique_ptr<LDAPMessage, decltype(&ldap_msgfree)> answer(received, ldap_msgfree);
    // After a failure that the server did not report itself, such as a timeout, the stream is out of step.
    if (LDAP_API_ERROR(result))
        handle_.reset();
    if (result == LDAP_NO_SUCH_OBJECT)
        return {};
    check(VEX_HERE, result, VEXDIR_ERR_QUERY_ENTRY_FAILED, "ldap_search_ext_s");

    // A reference names another server for the entry, which is not followed: the answer is not that the
    // entry is missing (RFC 4511, 4.5.3).
    if (ldap_count_references(handle_.get(), answer.get()) > 0)
        throw VEXDIRException(VEX_HERE, VEXDIR_ERR_QUERY_ENTRY_FAILED, "The answer is a reference");
    LDAPMessage* entry = ldap_first_entry(handle_.get(), answer.get());
    if (!entry)
        return {};
    // Older servers answer without the option.
    std::vector<VEXBuffer> values = valuesOf(entry, binary);
    return values.empty() ? valuesOf(entry, attribute) : values;
}

std::vector<VEXBuffer> Connection::valuesOf(LDAPMessage* entry, const std::string& attribute) const {
    const std::unique_ptr<berval*, decltype(&ldap_value_free_len)> found(
        ldap_get_values_len(handle_.get(), entry, attribute.c_str()), ldap_value_free_len);
    if (ldap_count_values_len(found.get()) > mostValues)
        throw VEXDIRException(VEX_HERE, VEXDIR_ERR_QUERY_ENTRY_FAILED, "The attribute has too many values");
    std::vector<VEXBuffer> values;
    for (berval** value = found.get(); value && *value; ++value)
        values.emplace_back(static_cast<unsigned int>((*value)->bv_len), (*value)->bv_val);
    return values;
}

}  // namespace directory
