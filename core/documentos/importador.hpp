#pragma once
// Ids of conversations imported from other assistants' session logs: the
// same session always gets the same id, so importing again updates it.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "core/documentos/conversa_de_fora.hpp"

namespace zerezi {

struct Importador {
  // "imp-" and the first 40 hex digits of the SHA-256 of
  // "zerezi-import/v2/<source>/<key trimmed and lower-cased>".
  static std::string idLocal(std::string_view fonteId, std::string_view chaveEstavel);
  // The id earlier versions gave: "imp-" and a 30-bit hash of the file's path.
  static std::string idLegado(std::string_view caminho);

  // ---- reading a source (leitura_de_fontes.cpp) ----
  // Reads the conversations of one source; each source's reader registers here.
  using Leitor = std::function<base::Tarefa<std::vector<ConversaDeFora>>()>;
  static std::map<std::string, Leitor>& leitores();
  // Fails for a source no reader knows.
  static base::Tarefa<std::vector<ConversaDeFora>> ler(std::string fonte);
};

} // namespace zerezi
