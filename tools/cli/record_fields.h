// The fields of the presented records, by name, for printing.
#ifndef QEVCLI_RECORD_FIELDS_H
#define QEVCLI_RECORD_FIELDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "qevbank.h"

namespace qevcli {

struct FieldInfo {
  const char *name;  // the record's field name, also the JSON key
  size_t offset;
  size_t width;
};

struct RecordLayout {
  const char *title;  // heading for people
  const char *key;    // JSON key
  std::vector<FieldInfo> fields;
};

const RecordLayout &bankFields();
const RecordLayout &bacsFields();
const RecordLayout &chapsFields();
const RecordLayout &ccccFields();
const RecordLayout &fpsFields();

// A field's text without its trailing (and leading) spaces; a NUL ends it.
std::string fieldText(const void *record, const FieldInfo &field);

}  // namespace qevcli

#endif
