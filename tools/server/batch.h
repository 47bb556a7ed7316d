// validate-batch: rows from a JSON array or from the client's batch CSV
// ("sortcode,account[,roll]" lines, a header line of names allowed), all
// read and checked before the first answer, then answered in order, a few
// dozen rows a piece, as the reply is written.
#ifndef QEVSERVER_BATCH_H
#define QEVSERVER_BATCH_H

#include <memory>
#include <string_view>
#include <vector>

#include "problem.h"
#include "request_fields.h"
#include "routes.h"

namespace qevserver {

// The rows of a CSV body (fields as batchRowFields), at most maxRows.
bool readCsvRows(std::string_view body, size_t maxRows, std::vector<Fields> *out, Problem *problem);

// The answer to the rows: a JSON array of account answers, in row order.
std::unique_ptr<ReplyStream> batchStream(std::vector<Fields> rows, long flags);

}  // namespace qevserver

#endif
