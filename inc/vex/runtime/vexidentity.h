#pragma once

#include <vex/runtime/vexstring.h>

/// Gives the root of a class family its name at run time. Goes into the public section:
///  - `getClassName()` is the class's name as written here;
///  - `isKindOf(name)` is true for the name of the object's class and of each of its bases;
///  - `getInstanceName()` is the name of the object's class.
#define VEX_ROOT_IDENTITY(Class)                         \
    static VEXString getClassName() {                    \
        return #Class;                                   \
    }                                                    \
    virtual bool isKindOf(const VEXString& name) const { \
        return name == getClassName();                   \
    }                                                    \
    virtual VEXString getInstanceName() const {          \
        return getClassName();                           \
    }

/// The same for a derived class. A nested class gives its qualified name: `VEXDBConnectInfo::FILE`.
#define VEX_IDENTITY(Class, Base)                              \
    static VEXString getClassName() {                          \
        return #Class;                                         \
    }                                                          \
    bool isKindOf(const VEXString& name) const override {      \
        return name == getClassName() || Base::isKindOf(name); \
    }                                                          \
    VEXString getInstanceName() const override {               \
        return getClassName();                                 \
    }

/// The same for a derived class that answers to its own name only, as the iterators of the stores do.
#define VEX_SOLE_IDENTITY(Class)                          \
    static VEXString getClassName() {                     \
        return #Class;                                    \
    }                                                     \
    bool isKindOf(const VEXString& name) const override { \
        return name == getClassName();                    \
    }                                                     \
    VEXString getInstanceName() const override {          \
        return getClassName();                            \
    }
