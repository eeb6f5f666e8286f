#pragma once

#include "legacy/LegacyImport.h"
#include "store/ServerAddress.h"

namespace legacy {

// The import on a desk that keeps its data on a shared server. The rows are brought, checked
// and written exactly as for a desk's own file, into a file of their own that is then copied
// into the server database in one transaction, keys kept (store::ServerCopy, as a desk moving
// onto the server is copied): the sequences move past the highest old keys, the search keys are
// made, and picture files become the server's picture rows. A server database that holds
// listings already is refused; a refusal or failure leaves it as it was.
class ServerImport {
public:
    // Throws LegacyError.
    static ImportReport run(LegacySource &source, ImportOptions options, const store::ServerAddress &server,
                            const LegacyImport::Progress &progress = {});
};

} // namespace legacy
