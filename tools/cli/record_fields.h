// The fields of the presented records, by name, for printing.
#ifndef QEVCLI_RECORD_FIELDS_H
#define QEVCLI_RECORD_FIELDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "qevbank.h"

namespace qevcli {

struct FieldSpec {
  const char *name;  // the record's field name, also the JSON key
  size_t offset;
  size_t width;
};

struct RecordSpec {
  const char *title;  // heading for people
  const char *key;    // JSON key
  std::vector<FieldSpec> fields;
};

const RecordSpec &bankFields();
const RecordSpec &bacsFields();
const RecordSpec &chapsFields();
const RecordSpec &ccccFields();
const RecordSpec &fpsFields();

// A field's text without its trailing (and leading) spaces; a NUL ends it.
std::string fieldText(const void *record, const FieldSpec &field);

}  // namespace qevcli

#endif
