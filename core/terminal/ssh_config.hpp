#pragma once
// What the person's own SSH client already knows on this computer: the hosts
// of ~/.ssh/config and the private-key files in ~/.ssh. Only read, never
// written; every failure reads as nothing found.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct HostSsh {
  std::string apelido; // the name on the Host line; empty for a key chosen alone
  std::string host;
  int porta = 22;
  std::string usuario;
  std::optional<std::string> chave;
  bool operator==(const HostSsh&) const = default;
};

// HOME, else USERPROFILE; none when neither is set.
std::optional<std::string> pastaDoUsuario();

// One entry per concrete name of each Host block, in file order; blocks are
// never merged and wildcard or Match blocks give nothing.
std::vector<HostSsh> lerConfigSsh(std::string_view texto, const std::string& casa);
// Unquotes an IdentityFile value and expands a leading ~ (or %HOME%, $HOME)
// to `casa`; relative paths stay as they are.
std::string expandirTil(std::string_view valor, const std::string& casa);

// These touch the disk: run them off the main loop.
std::vector<HostSsh> hostsDoSsh(const std::string& casa);
// Full paths, sorted; names that say nothing are sniffed for a PEM header.
std::vector<std::string> chavesDoSsh(const std::string& casa);
// A file of at most 16 KiB whose first bytes are a PEM begin line.
bool pareceChave(const std::string& arquivo);

// An integer with an optional sign, nothing else around it.
std::optional<int> inteiroDoTexto(std::string_view texto);

} // namespace zerezi
