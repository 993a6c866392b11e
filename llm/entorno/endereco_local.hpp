#pragma once
// Whether an endpoint address points at this computer or its local network.
#include <string>
#include <string_view>

namespace zerezi {

// The lower-cased host of an address ("http://" assumed without a scheme;
// IPv6 without brackets); empty when it does not parse.
std::string hostDoEndereco(std::string_view endereco);

// Local: the names localhost and host.docker.internal, and as addresses only:
// loopback, the unspecified address, the IPv4 private ranges, link-local
// (IPv4 and IPv6) and IPv6 unique-local (fc00::/7). A name that merely looks
// like one ("fdexample.com", "127.evil.com") is not local.
bool enderecoLocal(std::string_view endereco);

namespace tetos_ferramenta {
inline bool enderecoLocal(std::string_view endereco) { return zerezi::enderecoLocal(endereco); }
} // namespace tetos_ferramenta

} // namespace zerezi
