#pragma once
// An address that may be trusted to leave over TLS: scheme https (any case)
// and a host, with no blank or control character anywhere in it.
#include <string>

namespace base {

bool enderecoHttpsComHost(const std::string& url);

} // namespace base
