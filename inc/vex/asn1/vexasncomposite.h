#pragma once

#include <vex/asn1/vexasnobject.h>

#include <initializer_list>
#include <memory>

/// The base of the types that are made of other objects, its children. It is present when every child is
/// valid, and either one of them has a value or a DEFAULT, or it may be empty.
///
/// A structure holds its members by value, marks them, and registers them in the order of its definition:
///
///     VEXASNXBasicConstraints::VEXASNXBasicConstraints(VEXASNSecurityType security)
///         : VEXASNSequence(security) {
///         cA.set_default_value(false);
///         pathLenConstraint.set_optional(true);
///         register_children({&cA, &pathLenConstraint});
///     }
class VEXASNComposite : public VEXASNObject {
public:
    explicit VEXASNComposite(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNComposite(0, 0, security) {}
    /// Makes room for `capacity` children.
    explicit VEXASNComposite(unsigned int capacity, VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNComposite(0, capacity, security) {}

    /// Adds a child, which is not owned, at the end or at the front. A secure composite makes it secure.
    /// ASN_INVALID_PARAMETER for null.
    virtual int register_child(VEXASNObject* child);
    virtual int register_child_before(VEXASNObject* child);
    /// Adds the members of a structure at once. None may be null.
    void register_children(std::initializer_list<VEXASNObject*> members);

    /// Whether the composite is present when no child is. It is at first.
    virtual bool get_empty_permitted() const { return emptyPermitted_; }
    virtual int set_empty_permitted(bool permitted);

    unsigned int get_child_count() const override { return children_.size(); }
    /// Null when there is no such child.
    VEXASNObject* get_child(unsigned int index) const {
        return index < children_.size() ? children_.begin()[index] : nullptr;
    }
    VEXASNObject* operator[](unsigned int index) const { return get_child(index); }

    void check_valid(bool deep) override;
    void invalidate_value(VEXASNInvalidateType type) override;
    int emptyi() override;
    int display(VEXASNBuffer& out) const override;
    int normalize() override;
    bool is_valid(bool deep) const override;
    void set_secure(VEXASNSecurityType security) override;
    /// Passes the mode to the children. The composite's own stays off.
    void set_bug56mode(bool on) override;
    using VEXASNObject::check_encode_flags;
    bool check_encode_flags() const override;
    int display_state_flags(VEXASNBuffer& out, int indentation) const override;

protected:
    /// An array of children that grows and shrinks at both ends in constant time. Most composites have few
    /// (a time, an extension, a CRL entry), and those lie in the object itself, which saves an allocation
    /// each.
    class Children {
    public:
        Children() = default;
        Children(const Children&) = delete;
        Children& operator=(const Children&) = delete;
        ~Children() { release(); }

        VEXASNObject* const* begin() const { return (is_embedded() ? embedded_ : block_) + first_; }
        VEXASNObject* const* end() const { return begin() + size_; }
        unsigned int size() const { return size_; }
        bool empty() const { return size_ == 0; }

        void reserve(unsigned int more) {
            if (more > room_behind())
                relocate(first_, more);
        }
        void push_back(VEXASNObject* child);
        void push_front(VEXASNObject* child);
        void erase(unsigned int index);
        void clear() { first_ = size_ = 0; }

    private:
        static constexpr unsigned int embeddedCapacity = 3;

        bool is_embedded() const { return capacity_ == embeddedCapacity; }
        VEXASNObject** slots() { return (is_embedded() ? embedded_ : block_) + first_; }
        unsigned int room_behind() const { return capacity_ - first_ - size_; }
        /// Moves the children to a new block with at least this much room at each end.
        void relocate(unsigned int before, unsigned int behind);
        void release() noexcept {
            if (!is_embedded())
                delete[] block_;
        }

        union {
            VEXASNObject* embedded_[embeddedCapacity] = {};
            VEXASNObject** block_;
        };
        unsigned int capacity_ = embeddedCapacity;
        unsigned int first_ = 0;
        unsigned int size_ = 0;
    };

    /// A type of the universal class.
    VEXASNComposite(unsigned long tag, unsigned int capacity, VEXASNSecurityType security)
        : VEXASNObject(tag, {false, true, true}, security) {
        state_.constructed = state_.generateConstructed = true;
        children_.reserve(capacity);
    }

    const Children& children() const { return children_; }

private:
    friend class VEXASNChoice;
    friend class VEXASNSorted;
    template <class Base, class Element>
    friend class VEXASNList;
    template <class Base, class Inner>
    friend class VEXASNWrapper;

    using MakeElement = std::unique_ptr<VEXASNObject> (*)(VEXASNSecurityType);

    void count_part(VEXASNObject& part) override;
    void discard_elements() override;
    bool has_unwritten_elements() const override;

    static Standing standing_of(const VEXASNObject& child);
    void set_standing(VEXASNObject& child, Standing standing);
    bool is_complete();
    void adopt(VEXASNObject& child);

    // The work of VEXASNList, whose children are owned, that does not depend on their type.
    /// Replaces the elements with those read from `in`; none after a failure.
    int decode_elements(VEXASNCBuffer& in, unsigned long length, MakeElement make);
    int read_elements(VEXASNCBuffer& in, unsigned long length, MakeElement make);
    int read_new_element(VEXASNCBuffer& in, std::unique_ptr<VEXASNObject> element);
    int delete_element(unsigned int index);
    void delete_elements();

    bool emptyPermitted_ = true;
    Children children_;
    // How many children have each standing, so that a check need not ask them all.
    unsigned int missing_ = 0;
    unsigned int filled_ = 0;
};

/// SEQUENCE (X.690, 8.9): the children in the order of their registration. Content that no child takes gives
/// ASN_UNCONSUMED_DATA.
class VEXASNSequence : public VEXASNComposite {
public:
    explicit VEXASNSequence(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSequence(0U, security) {}
    explicit VEXASNSequence(unsigned int capacity, VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNComposite(VEXASN_TAG_SEQUENCE, capacity, security) {}

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
};

/// Children that are read in any order, and written by ascending tag: universal, application,
/// context-specific and private, each by number (X.690, 10.3); equal tags keep the order of registration, so
/// the elements of a SET OF keep theirs. A mandatory child without an element gives ASN_ELEMENTS_MISSING.
class VEXASNSorted : public VEXASNComposite {
public:
    explicit VEXASNSorted(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNComposite(security) {}
    explicit VEXASNSorted(unsigned int capacity, VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNComposite(capacity, security) {}

    /// The status of putting the children in order and writing them. Every encoding works the order out
    /// afresh, so there is no need to call this first.
    virtual int sort_children() const;

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;

protected:
    using VEXASNComposite::VEXASNComposite;
};

/// SET (X.690, 8.11).
class VEXASNSet : public VEXASNSorted {
public:
    explicit VEXASNSet(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSet(0U, security) {}
    explicit VEXASNSet(unsigned int capacity, VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNSorted(VEXASN_TAG_SET, capacity, security) {}
};
