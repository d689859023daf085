#pragma once

/// Holds a position without a role among the public virtual members of an interface that back ends
/// implement. It is private and not pure, so nobody calls it and nobody has to stub it.
#define VEX_RESERVED(position)           \
private:                                 \
    virtual void reserved##position() {} \
                                         \
public:
