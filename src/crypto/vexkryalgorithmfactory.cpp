#include <vex/crypto/vexkryalgorithmfactory.h>

// The table names the parameters, and an operation that offers nothing looks at none of them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#define VEX_KRY_REFUSE(number, id, make, Kind, SHAPE)                                         \
    VEXKRY##Kind##Algorithm* VEXKRYAlgorithmFactory::make(VEX_KRY_PARAMETERS_##SHAPE) const { \
        return nullptr;                                                                       \
    }
VEX_KRY_METHODS(VEX_KRY_REFUSE)
