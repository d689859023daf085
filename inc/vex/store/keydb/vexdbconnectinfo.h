#pragma once

#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexidentity.h>
#include <vex/store/vexpasswordencryptor.h>

class VEXKRYAlgorithmFactory;

/// Which key database to connect to, and how. The back end reads the fields.
class VEXDBConnectInfo {
public:
    enum ConnectType : int {
        OPEN = 0,    ///< a database that exists
        CREATE = 1,  ///< a new one; an existing file is never replaced
    };
    enum AccessMode : int { READ_ONLY = 0, READ_WRITE = 1 };

    class OBJECT {
    public:
        /// Keeps a duplicate of `factory`, or of the default factory for null.
        OBJECT(const VEXConstString& name, const VEXASNCBuffer& password, ConnectType type, AccessMode mode,
               const VEXKRYAlgorithmFactory* factory = nullptr);
        OBJECT(const OBJECT& other);
        OBJECT& operator=(const OBJECT& other);
        virtual ~OBJECT();

        virtual OBJECT* duplicate() const = 0;

        VEX_ROOT_IDENTITY(VEXDBConnectInfo::OBJECT)

        /// An empty password clears the former one.
        void setLogicalDBPassword(const VEXASNCBuffer& password);
        /// Keeps a duplicate of `factory`, or of the default factory for null.
        void setKRYAlgorithmFactory(const VEXKRYAlgorithmFactory* factory);

        VEXConstString logicalDBName;  ///< becomes the label of the manager and of its stores
        VEXPasswordEncryptor logicalDBPassword;
        ConnectType connectType;
        AccessMode accessMode;
        const VEXKRYAlgorithmFactory* algorithmFactory;  ///< owned, and never null
    };

    /// A database in a file.
    class FILE : public OBJECT {
    public:
        FILE(const VEXConstString& name, const VEXASNCBuffer& password, ConnectType type, AccessMode mode,
             const VEXKRYAlgorithmFactory* factory, const VEXConstString& file1,
             const VEXConstString& file2 = VEXConstString(), const VEXConstString& file3 = VEXConstString());

        FILE* duplicate() const override;

        VEX_IDENTITY(VEXDBConnectInfo::FILE, OBJECT)

        VEXConstString fileName1;  ///< the path of the database
        VEXConstString fileName2;  ///< for a back end that spreads over several files; ours does not
        VEXConstString fileName3;  ///< likewise
    };
};
