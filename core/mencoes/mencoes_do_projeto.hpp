#pragma once
// The project files a mention can point at, and their bounded reading. A
// remote read or map borrows the SSH connection of the conversation's
// terminal through an SFTP channel of its own, which it always closes.
// Refusals are ErroDeFormato with a stable code ("reference_blocked",
// "project_disconnected", "reference_outside_project",
// "reference_too_large", "reference_changed"); a deadline that ran out is
// ErroDeTempoDaReferencia.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"

namespace zerezi {

struct Projeto;
class ClienteSftp;

class MencoesDoProjeto {
public:
  static constexpr std::size_t kMaximoDeArquivos = 2000;
  static constexpr std::int64_t kMaximoDeBytes = 409600;
  static constexpr std::chrono::milliseconds kPrazoDaLeitura{5000};
  static constexpr std::chrono::milliseconds kPrazoDoMapa{6000};

  // The text of a mentioned file. A local project goes through the local
  // reference reader; an SSH project through the conversation's terminal, a
  // LAN folder through the other device's reference read (`prazo` in all).
  static base::Tarefa<std::string> ler(Projeto projeto, std::string conversaId, std::string caminho,
                                       std::chrono::milliseconds prazo = kPrazoDaLeitura);

  // A file under `raiz` through an open channel, every remote step within
  // `limite`: no link on the way, the `arquivos` gate and the fence, a
  // regular file of at most 409,600 bytes that did not change while read.
  static base::Tarefa<std::string> lerSftpLimitado(ClienteSftp& sftp, std::string raiz, std::string caminho,
                                                    std::chrono::milliseconds limite);

  // A local project: its publishable files with their symbols, from the
  // project index; without an index, a bounded walk that follows no link
  // (at most 2000 files, breadth first, no symbols). An SSH project: a
  // breadth-first walk within `prazo` (24 folders, 200 files, 400 entries a
  // listing, symbols of at most 24 small files), kept 20 s per
  // conversation, project and symbol setting. A LAN folder: the same walk
  // over the other device's reference listing, without symbols. None when
  // there is no way to reach it.
  static base::Tarefa<std::optional<MapaDoProjeto>> mapear(Projeto projeto, std::string conversaId,
                                                          bool lerSimbolos = true,
                                                          std::chrono::milliseconds prazo = kPrazoDoMapa);

  // Forgets the remote maps kept so far.
  static void _esquecerMapas();
};

} // namespace zerezi
