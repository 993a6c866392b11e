#include "core/checkpoints/checkpoints_comandos.hpp"

#include <sys/random.h>

#include <stdexcept>

#include <glib.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/governanca/permissoes.hpp"

namespace zerezi {

namespace {

std::string normalizada(const std::string& pasta) {
  std::string p = base::aparar(pasta);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Mixed into the ticket id, which the terminal prints as the end marker's id:
// a command's own output must not be able to print it ahead of time.
std::string sal() {
  char bytes[16];
  std::size_t lidos = 0;
  while (lidos < sizeof bytes) {
    const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
    if (n <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(n);
  }
  return std::string(bytes, sizeof bytes);
}

} // namespace

SnapshotsProjeto& SnapshotsProjeto::instance() {
  static SnapshotsProjeto s;
  return s;
}

base::Tarefa<std::optional<SnapshotDoProjeto>> SnapshotsProjeto::antesDeComandoLocal(std::optional<std::string> pasta) {
  const std::string p = pasta ? base::aparar(*pasta) : std::string();
  if (p.empty()) co_return std::nullopt;
  if (!g_file_test(p.c_str(), G_FILE_TEST_IS_DIR)) throw std::runtime_error("A pasta do projeto nao existe: " + p);
  co_return std::nullopt;
}

bool SnapshotsProjeto::semDesfazerDeComando(const std::optional<std::string>&) const { return false; }

CheckpointsComandos& CheckpointsComandos::instance() {
  static CheckpointsComandos c;
  return c;
}

void CheckpointsComandos::abrirEscopo(EscopoCheckpointComando escopo) {
  if (escopo.validar) escopo.validar();
  const std::string turno = escopo.turno;
  escopos_[turno] = std::move(escopo);
}

std::optional<EscopoCheckpointComando> CheckpointsComandos::encerrarEscopo(const std::string& turno) {
  auto it = escopos_.find(turno);
  if (it == escopos_.end()) return std::nullopt;
  auto e = std::move(it->second);
  escopos_.erase(it);
  return e;
}

void CheckpointsComandos::validarEscopo(const std::string& turno) {
  if (auto it = escopos_.find(turno); it != escopos_.end() && it->second.validar) it->second.validar();
  Permissoes::instance().validarEscopoDeEscrita();
}

base::Tarefa<std::optional<TicketCheckpointComando>> CheckpointsComandos::antes(
    std::string comando, std::string turno, std::optional<std::string> pasta,
    std::optional<SnapshotDoProjeto> snapshot) {
  auto it = escopos_.find(turno);
  if (it == escopos_.end()) co_return std::nullopt;
  if (it->second.validar) it->second.validar();
  if (!snapshot || snapshot->tipo != "git") co_return std::nullopt;
  if (!pasta || normalizada(*pasta) != normalizada(it->second.pastaDoProjeto)) co_return std::nullopt;
  static const base::Regex chave(R"(^[A-Za-z0-9_.:-]{1,300}$)");
  static const base::Regex ref(R"(^refs/zerezi/checkpoints/[A-Za-z0-9_.-]+$)");
  if (!chave.testar(comando) || !ref.testar(snapshot->referencia))
    throw std::runtime_error("invalid_command_checkpoint");
  if (pendentes_.size() >= kMaximoPendentes && !pendentes_.count(comando))
    throw std::runtime_error("command_checkpoint_pending_limit");
  const std::string semente =
      it->second.conversa + '\0' + turno + '\0' + comando + '\0' + snapshot->id + '\0' + sal();
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(semente.data()),
                                         semente.size());
  TicketCheckpointComando ticket{h, comando, turno, *snapshot};
  g_free(h);
  pendentes_[comando] = ticket;
  co_return ticket;
}

base::Tarefa<void> CheckpointsComandos::finalizarComando(std::string comando) {
  pendentes_.erase(comando);
  co_return;
}

} // namespace zerezi
