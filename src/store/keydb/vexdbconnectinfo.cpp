#include <vex/store/keydb/vexdbconnectinfo.h>

#include "store/factorycopy.h"

VEXDBConnectInfo::OBJECT::OBJECT(const VEXConstString& name, const VEXASNCBuffer& password, ConnectType type,
                                 AccessMode mode, const VEXKRYAlgorithmFactory* factory)
    : logicalDBName(name),
      logicalDBPassword(VEXBuffer(password, VEXASN_SECURE)),
      connectType(type),
      accessMode(mode),
      algorithmFactory(vex::duplicateOrDefault(factory).release()) {}

VEXDBConnectInfo::OBJECT::OBJECT(const OBJECT& other)
    : logicalDBName(other.logicalDBName),
      logicalDBPassword(other.logicalDBPassword),
      connectType(other.connectType),
      accessMode(other.accessMode),
      algorithmFactory(vex::duplicateOrDefault(other.algorithmFactory).release()) {}

VEXDBConnectInfo::OBJECT& VEXDBConnectInfo::OBJECT::operator=(const OBJECT& other) {
    if (this == &other)
        return *this;
    setKRYAlgorithmFactory(other.algorithmFactory);
    logicalDBName = other.logicalDBName;
    logicalDBPassword = other.logicalDBPassword;
    connectType = other.connectType;
    accessMode = other.accessMode;
    return *this;
}

VEXDBConnectInfo::OBJECT::~OBJECT() {
    delete algorithmFactory;
}

void VEXDBConnectInfo::OBJECT::setLogicalDBPassword(const VEXASNCBuffer& password) {
    logicalDBPassword = VEXPasswordEncryptor(VEXBuffer(password, VEXASN_SECURE));
}

void VEXDBConnectInfo::OBJECT::setKRYAlgorithmFactory(const VEXKRYAlgorithmFactory* factory) {
    auto copy = vex::duplicateOrDefault(factory);
    delete algorithmFactory;
    algorithmFactory = copy.release();
}

VEXDBConnectInfo::FILE::FILE(const VEXConstString& name, const VEXASNCBuffer& password, ConnectType type,
                             AccessMode mode, const VEXKRYAlgorithmFactory* factory,
                             const VEXConstString& file1, const VEXConstString& file2,
                             const VEXConstString& file3)
    : OBJECT(name, password, type, mode, factory), fileName1(file1), fileName2(file2), fileName3(file3) {}

VEXDBConnectInfo::FILE* VEXDBConnectInfo::FILE::duplicate() const {
    return new FILE(*this);
}
