#pragma once
// Project paths handed to anyone but the person at this computer (a paired
// device, a mission's review, a checkpoint): a relative path checked and put
// in one form, and whether it names credentials or a repository's insides.
// A paired device's two read-only requests on a project's files are answered
// here too: one folder listed or one text file read, never leaving the project.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct Projeto;
class ClienteSftp;

class ArquivosDoExecutor {
public:
  // The path trimmed, with "/" between non-empty names; the empty text for a
  // blank path. Raises std::invalid_argument("invalid_relative_path") for an
  // absolute path, a drive letter, "." or "..", a NUL, a name of 256 or more
  // or a path of more than 1024 (UTF-16 units, as the requester counts).
  static std::string normalizarRelativo(std::string_view caminho);
  // Raises like normalizarRelativo. A sensitive folder makes everything
  // below it sensitive.
  static bool sensivel(std::string_view caminho);

  // A known text file kind, not sensitive; raises like normalizarRelativo.
  static bool textoPermitido(std::string_view caminho);
  // The read map {ok, operation, project, path, name, size, content,
  // truncated}: at most 409,600 bytes of strict UTF-8 without NUL. A refusal
  // raises ErroDeFormato with its code ("sensitive_path", ...); `sftp` serves
  // a project on an SSH host.
  static base::Tarefa<nlohmann::ordered_json> ler(Projeto projeto, std::string caminho, ClienteSftp* sftp);
  // The listing map {ok, operation, project, path, items, truncated}: at most
  // 200 entries, folders first; sensitive entries and links out are hidden.
  static base::Tarefa<nlohmann::ordered_json> listar(Projeto projeto, std::string caminho, ClienteSftp* sftp);
};

} // namespace zerezi
