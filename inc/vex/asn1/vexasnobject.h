#pragma once

#include <vex/asn1/vexasnheader.h>
#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexerrors.h>

#include <atomic>
#include <memory>

/// How far `invalidate_value` reaches.
enum VEXASNInvalidateType : int {
    VEXASN_INVALIDATE_DOWN = 0,  ///< the object and its members; only a composite has its parent re-check
    VEXASN_INVALIDATE_UP = 1,    ///< the object alone, and its parent re-checks itself
    VEXASN_INVALIDATE_ALL = 2,   ///< the object and its members, and its parent re-checks itself
};

/// Gives a class an identity of its own. Goes into the public section; a class without it shares its base's.
/// `isSameClass(object)` is true when `object.getRTTI()` is this class's identity.
#define VEX_ASN_IDENTITY()             \
    Identity getRTTI() const override; \
    static bool isSameClass(const VEXASNObject& object);

/// Defines those two members. It goes into a unit, since the identity is an address and must exist once.
#define VEX_ASN_DEFINE_IDENTITY(Class)                    \
    VEXASNObject::Identity Class::getRTTI() const {       \
        return &Class::isSameClass;                       \
    }                                                     \
    bool Class::isSameClass(const VEXASNObject& object) { \
        return object.getRTTI() == &Class::isSameClass;   \
    }

/// The base of every ASN.1 value: `read` decodes BER, `write` encodes DER.
///
/// An object is absent until a setter or `read` gives it a value. A structure follows its members by itself:
/// it is present from the moment its last mandatory member is.
///
/// Every `int` result is 0 or an ASN_* status. Only misuse (VEXASNException) and exhausted memory throw.
/// Objects cannot be copied: write one and read the other.
///
/// Threads: any number may call the const members of one tree at once, `write` and the getters included, as
/// long as none changes it. The one exception is `is_valid(true)`, which counts as a change.
class VEXASNObject {
public:
    using Identity = bool (*)(const VEXASNObject&);
    using PrereadHook = void (*)(VEXASNObject* object, VEXASNCBuffer& in);
    using PostreadHook = void (*)(VEXASNObject* object, VEXASNCBuffer& in, int status);

    explicit VEXASNObject(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNObject(0, {}, security) {}
    VEXASNObject(const VEXASNObject&) = delete;
    VEXASNObject& operator=(const VEXASNObject&) = delete;

    /// Decodes and consumes `length` content octets. In the indefinite form `length` is 0, and the content
    /// runs up to the end-of-contents octets, which are left for `read`.
    virtual int decode_value(VEXASNCBuffer& in, unsigned long length) = 0;
    /// Appends the content octets, and leaves what `out` already holds alone.
    virtual int encode_value(VEXASNBuffer& out) const = 0;

    /// Derives presence from the object's parts, if it has any. `deep` has the parts do so first.
    virtual void check_valid(bool deep);
    /// Notes, here and in every ancestor, that the encoding has changed.
    virtual void invalidate_encoding() const;
    /// Makes the object absent. A setter calls it with VEXASN_INVALIDATE_ALL before it stores.
    virtual void invalidate_value(VEXASNInvalidateType type);
    /// Makes the object present, and has its parent re-check itself. A setter calls it last.
    virtual void set_value_valid();
    /// Whether an element with this identifier is one for this object.
    virtual bool check_type(unsigned long tag, int tagClass) const;
    /// Takes over `value` as the DEFAULT, in place of the former one. Null leaves the object without.
    virtual int set_default_value(VEXASNObject* value);
    /// Appends the content octets of the value, or else of the DEFAULT; ASN_VALUE_NOT_SET without either.
    virtual int get_encoding(VEXASNBuffer& out) const;
    /// Encodes only to learn the status and the length, unless `is_encoding_valid` already.
    virtual int get_encoding() const;
    /// The part of `empty` that frees what the type keeps.
    virtual int emptyi();
    /// Throws VEXASNException ASN_WRONG_TYPE unless the object is a composite.
    virtual unsigned int get_child_count() const;

    /// The forms that `read` accepts.
    virtual bool encoding_primitive_permitted() const { return forms_.primitive; }
    virtual bool encoding_constructed_permitted() const { return forms_.constructed; }
    virtual bool encoding_indefinite_permitted() const { return forms_.indefinite; }
    /// The form of the element that was read last.
    virtual bool is_constructed() const { return state_.constructed; }
    virtual void set_indefinite_length(bool indefinite) { state_.indefinite = indefinite; }
    virtual bool is_indefinite_length() const { return state_.indefinite; }
    /// True for a type whose tag depends on its value, and which therefore cannot be tagged implicitly.
    virtual bool is_polymorphic() const { return false; }
    /// Whether `write` sets the constructed bit.
    virtual bool should_generate_constructed() const { return state_.generateConstructed; }
    virtual void set_class(int tagClass);
    /// Tag numbers are 32 bits wide.
    virtual void set_tag(unsigned long tag);

    /// Appends a text for debugging; ASN_VALUE_NOT_SET without a value or a DEFAULT.
    virtual int display(VEXASNBuffer& out) const;
    /// Takes the value away; a list deletes its elements. A composite that may be empty is then present.
    virtual int empty();
    /// Brings the value to its canonical form, if the type has one.
    virtual int normalize();

    virtual bool is_optional() const { return state_.optional; }
    virtual bool is_defaultable() const { return default_ != nullptr; }
    /// True from a successful encoding until the next change of the object or of a descendant.
    virtual bool is_encoding_valid() const;
    /// The DEFAULT, which stays the object's, or null.
    virtual VEXASNObject* get_default_value() const { return default_.get(); }
    /// True when there is a DEFAULT, and the object is absent or has the same content octets.
    virtual bool is_default_value() const;
    /// True when the object does not keep its parent from being present: it is present, OPTIONAL or has a
    /// DEFAULT. With `deep` a composite first derives anew its own presence and that of its mandatory parts.
    virtual bool is_valid(bool deep) const;
    virtual bool is_present() const { return state_.present; }

    virtual ~VEXASNObject();

    /// A secure object wipes its octets before their memory is released, and makes secure every buffer that
    /// it writes to. VEXASN_SECURE reaches all descendants, present and future; VEXASN_NORMAL reaches none.
    virtual void set_secure(VEXASNSecurityType security);
    /// In this mode a present value is written even when it equals its DEFAULT, as some producers did.
    virtual void set_bug56mode(bool on);

    /// Decodes and consumes one element. An object that is OPTIONAL or has a DEFAULT, and finds no element of
    /// its type, gives 0 and is absent. After a failure the object is absent and `in` is where it was.
    virtual int read(VEXASNCBuffer& in);
    /// Appends the element, or nothing for an absent OPTIONAL and for a value equal to its DEFAULT.
    /// ASN_VALUE_NOT_SET when a mandatory value is missing, or a list has an incomplete element. After a
    /// failure `out` has its former length.
    virtual int write(VEXASNBuffer& out) const;
    /// The parent takes the mark into account at its next check, so mark members before registering them.
    virtual int set_optional(bool optional);

    /// For debugging: `is_encoding_valid()` is as expected, and the form without argument holds.
    virtual bool check_encode_flags(bool expected) const;
    /// For debugging: a valid encoding rests on valid encodings all the way down.
    virtual bool check_encode_flags() const;
    /// For debugging: appends one line of flags for each object of the tree.
    virtual int display_state_flags(VEXASNBuffer& out, int indentation) const;

    /// The class's identity: the address of its `isSameClass`. See VEX_ASN_IDENTITY.
    virtual Identity getRTTI() const;
    static bool isSameClass(const VEXASNObject& object);

    /// The composite that holds this object, or the object whose DEFAULT or syntax it is; null at the top.
    VEXASNObject* get_parent() const { return parent_; }
    void set_parent(VEXASNObject* parent);
    int get_class() const { return tagClass_; }
    unsigned long get_tag() const { return tag_; }
    VEXASNSecurityType get_security() const { return state_.secure ? VEXASN_SECURE : VEXASN_NORMAL; }
    bool is_bug56mode() const { return state_.bug56mode; }

    /// `read` calls the one before it looks at the input, the other with its result. Null removes a hook.
    int set_preread(PrereadHook hook);
    int set_postread(PostreadHook hook);
    /// How many read hooks, and syntax hooks on read, this thread has run so far. A read that keeps its
    /// input learns by it whether a hook may have changed, unseen, what the input held.
    static unsigned long read_hooks_run();

    /// Appends the identifier octets.
    int write_type(VEXASNBuffer& out) const;
    /// Appends the length octets of the last encoding; ASN_INVALID_ENCODING when that is not valid.
    int write_length(VEXASNBuffer& out) const;

    /// -1, 0 or 1 by DER, the shorter first. When either cannot be written, by address.
    static int compare(const VEXASNObject& a, const VEXASNObject& b);

    /// What a part tells the objects above it, which pass it on.
    enum class PartNotice : unsigned char {
        WRITABLE,  ///< it has handed out a pointer through which its value may change unseen
        SECURE,    ///< it has become secure
    };

protected:
    /// `write`, with room left for the length octets of `contentLength`, so that a content of about that
    /// length is not moved once written. `write` expects the length of the last encoding, if any.
    int write_expecting(VEXASNBuffer& out, unsigned long contentLength) const;
    /// Passes `notice` on to the parent. A structure that keeps the octets it was read from overrides this to
    /// take the notice into account; a secure object passes on no SECURE, since its own becoming secure did.
    virtual void note_part(PartNotice notice);
    /// Tells the objects above this one that it has handed out a pointer that writes into its value.
    void note_writable() const {
        if (parent_)
            parent_->note_part(PartNotice::WRITABLE);
    }

    struct Forms {
        bool primitive : 1;
        bool constructed : 1;
        bool indefinite : 1;
    };

    /// Keeps the object's parts from reporting to it for as long as it lives. Work on all the parts at once
    /// thus costs one count of them afterwards, in place of a climb to the root for each.
    class Hold {
    public:
        explicit Hold(VEXASNObject& object) : object_(object), wasHeld_(object.state_.held) {
            object.state_.held = true;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            object_.state_.held = wasHeld_;
            object_.state_.countsStale = true;
        }

    private:
        VEXASNObject& object_;
        bool wasHeld_;
    };

    /// A type of the universal class.
    VEXASNObject(unsigned long tag, Forms forms, VEXASNSecurityType security)
        : tag_(static_cast<unsigned int>(tag)), forms_(forms) {
        state_.secure = security == VEXASN_SECURE;
    }

    void set_generate_constructed(bool constructed);
    /// The composite that registers this object will not re-check itself on that occasion.
    void set_quiet_register(bool quiet) { state_.quietRegister = quiet; }

    /// The value of `self` if it has one, or else its DEFAULT's; null without either.
    template <class Type>
    static const Type* value_or_default(const Type& self) {
        if (self.is_present())
            return &self;
        const auto* fallback = dynamic_cast<const Type*>(self.get_default_value());
        return fallback && fallback->is_present() ? fallback : nullptr;
    }

    /// Installs a DEFAULT of the given type, with this object's identifier, set from `arguments`.
    template <class Type, class... Arguments>
    int make_default(Arguments... arguments) {
        auto value = std::make_unique<Type>();
        value->set_tag(tag_);
        value->set_class(tagClass_);
        if (const int status = value->set_value(arguments...))
            return status;
        return set_default_value(value.release());
    }

    /// Has `inner` decode the content of the element whose header this object has read.
    int decode_into(VEXASNObject& inner, VEXASNCBuffer& in, unsigned long length);

private:
    friend class VEXASNAny;
    friend class VEXASNChoice;
    friend class VEXASNComposite;
    friend class VEXASNSorted;
    template <class Base, class Inner>
    friend class VEXASNWrapper;

    /// What an object means for the presence of the composite that has registered it.
    enum class Standing : unsigned char { Unregistered, Missing, Omitted, Filled };

    // A long revocation list is a million objects, and takes its time in proportion to their size.
    struct State {
        Standing standing : 2;
        bool secure : 1;
        bool optional : 1;
        bool present : 1;
        bool constructed : 1;
        bool indefinite : 1;
        bool generateConstructed : 1;
        bool quietRegister : 1;
        bool bug56mode : 1;
        bool held : 1;
        bool countsStale : 1;
    };

    struct Hooks {
        PrereadHook preread = nullptr;
        PostreadHook postread = nullptr;
    };

    static constexpr unsigned int notEncoded = ~0U;

    /// A tag, which orders the members of a SET by class and then by number (X.690, 10.3).
    struct ClassAndNumber {
        int tagClass;
        unsigned long number;

        bool operator<(const ClassAndNumber& other) const {
            return tagClass != other.tagClass ? tagClass < other.tagClass : number < other.number;
        }
    };

    /// A part of this object may have changed its standing.
    virtual void count_part(VEXASNObject& part);
    /// Deletes the elements of every list in the tree, which the input has turned out not to hold.
    virtual void discard_elements();
    /// Whether the object is, or holds, a list that is absent although it has elements.
    virtual bool has_unwritten_elements() const;
    /// The tag that `write` puts first.
    virtual ClassAndNumber written_tag() const;

    bool parent_listens() const { return parent_ && !parent_->state_.held; }
    void report_standing();
    void have_parent_check();
    /// Becomes present or absent, unless it is so already.
    void update_presence(bool present);

    Hooks& hooks();
    static void count_read_hook();
    void run_preread(VEXASNCBuffer& in);
    int run_postread(VEXASNCBuffer& in, int status);

    void forget_element();
    int read_element(VEXASNCBuffer& in, const VEXASNCBuffer& start);
    int find_identifier(VEXASNHeader& header, VEXASNCBuffer& in) const;
    int read_nothing(int statusIfMandatory);
    int accept_header(VEXASNHeader& header, VEXASNCBuffer& in);
    void take_identifier(const VEXASNHeader& header);
    int read_content(const VEXASNHeader& header, VEXASNCBuffer& in);
    int decode_held(VEXASNCBuffer& in, unsigned long length);

    bool is_omitted() const;
    int write_nothing() const;

    VEXASNObject* parent_ = nullptr;
    std::unique_ptr<VEXASNObject> default_;
    std::unique_ptr<Hooks> hooks_;
    unsigned int tag_;
    int tagClass_ = VEXASN_UNIVERSAL;
    // Only the length of an encoding is remembered. Its octets would cost a copy at every level of the tree,
    // spread secrets over it, and keep threads from sharing it.
    mutable std::atomic<unsigned int> encodedLength_{notEncoded};
    Forms forms_;
    State state_{};
};
