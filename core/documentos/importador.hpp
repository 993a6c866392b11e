#pragma once
// The session logs other assistants keep under the home folder, read (never
// changed) into conversations; and their ids: the same session always gets
// the same id, so importing again updates it.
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
  static std::string idLocal(const ConversaDeFora& c) { return idLocal(c.fonteId, c.chaveEstavel); }
  // The id earlier versions gave: "imp-" and a 30-bit hash of the file's path.
  static std::string idLegado(std::string_view caminho);
  // SHA-256 (hex) over every message's role, U+0000 and its text with white
  // space runs made one blank, joined by U+0001.
  static std::string assinaturaConteudo(const std::vector<std::pair<std::string, std::string>>& mensagens);

  // The known sources that have at least one log file, in their order.
  static base::Tarefa<std::vector<FonteDeImportacao>> procurar();

  // ---- reading a source (leitura_de_fontes.cpp) ----
  // Reads the conversations of one source; each source's reader registers
  // here, the three known ones from the start.
  using Leitor = std::function<base::Tarefa<std::vector<ConversaDeFora>>()>;
  static std::map<std::string, Leitor>& leitores();
  // Empty for a source no reader knows.
  static base::Tarefa<std::vector<ConversaDeFora>> ler(std::string fonte);
};

} // namespace zerezi
