#include <vex/store/keydb/vexdbmanager.h>

#include <vex/runtime/vextrace.h>

#include "runtime/plugin.h"

namespace {

template <class Erase, class Insert, class Record>
int reinsert(VEXDBManager& manager, Erase erase, Insert insert, const Record& record) {
    return manager.atomically([&] {
        const int found = (manager.*erase)(VEXDBManager::BY_LABEL, record.label);
        if (found)
            (manager.*insert)(record);
        return found;
    });
}

}  // namespace

VEXDBIterator::~VEXDBIterator() = default;

VEXDBManager::~VEXDBManager() = default;

VEXDBManager* VEXDBManager::connectDB(const VEXDBConnectInfo::FILE& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "connectDB");
    constexpr char backEnd[] = "vex7dbfl";
    return vex::connectPlugin<VEXDBManager, VEXDBException>(
        VEX_HERE, backEnd, &info, {VEXDB_ERR_INVALID_IMPL_LIBRARY, backEnd, "connect failed"});
}

int VEXDBManager::updateKeyRecord(const VEXASNKeyRecord& record) {
    return reinsert(*this, &VEXDBManager::deleteKeyRecord, &VEXDBManager::insertKeyRecord, record);
}

int VEXDBManager::updateKeyPairRecord(const VEXASNKeyPairRecord& record) {
    return reinsert(*this, &VEXDBManager::deleteKeyPairRecord, &VEXDBManager::insertKeyPairRecord, record);
}

void VEXDBManager::refuseStalePassword(const VEXASNCBuffer&) {}
