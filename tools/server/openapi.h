// The OpenAPI 3.1 document of the service (/openapi.json): the routes, and
// the schemas of their inputs and answers, made from the same tables the
// routes read (request_fields.h) and from the library's descriptor and
// vocabulary, so that it cannot say other than the service does.
#ifndef QEVSERVER_OPENAPI_H
#define QEVSERVER_OPENAPI_H

#include <string>

namespace qevserver {

// The document as JSON text, made once.
const std::string &openApiDocument();

}  // namespace qevserver

#endif
