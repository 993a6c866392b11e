#pragma once
// Local paths out of the URI lists that clipboards and drops carry.
#include <string>
#include <vector>

namespace plataforma {

// The local path of each file:// URI of a null-terminated list, in order;
// other schemes and malformed URIs are left out.
std::vector<std::string> caminhosDeUris(char** uris);

} // namespace plataforma
