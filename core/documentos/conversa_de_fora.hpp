#pragma once
// A conversation read from another assistant's session log, and a source of
// such logs found on this computer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zerezi {

struct ConversaDeFora {
  std::string fonteId;
  std::string pasta; // the source's display name; imported conversations go into a folder of it
  std::string titulo;
  std::string arquivo; // the log's path
  // The session id the log names, else the content signature.
  std::string sessao;
  // What the local id is made of: the session lower-cased, else the content signature.
  std::string chaveEstavel;
  std::int64_t quando = 0;                                    // file time, ms
  std::vector<std::pair<std::string, std::string>> mensagens; // (role, text)
};

struct FonteDeImportacao {
  std::string id;
  std::string nome;
  int quantidade = 0; // log files found
};

} // namespace zerezi
