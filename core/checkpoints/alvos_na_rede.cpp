// A turn's targets in a folder another device shares, reached through the
// project's folder client. That device confines each path to its share and
// keeps the files' modes; here each change is one request, made only once
// the target still holds what undo expects.
#include <cstdint>
#include <stdexcept>

#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

ClienteDePasta& redeDoCofre(ClienteDePasta* rede) {
  if (!rede) throw std::runtime_error(t("Sem ligação com o outro aparelho."));
  return *rede;
}

} // namespace

base::Tarefa<EstadoDoArquivo> AlvosDoCofre::lerNaRede(std::string caminho) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  ClienteDePasta& cliente = redeDoCofre(rede);
  std::optional<ClienteDePasta::Bytes> lidos;
  try {
    auto ler = cliente.lerBytesSeExistir(c, static_cast<std::int64_t>(kLimiteDoCheckpoint));
    lidos = co_await std::move(ler);
  } catch (const LimiteDeLeituraDaPasta&) {
    throw LeituraDoCheckpointExcedida();
  }
  validarContexto();
  EstadoDoArquivo e;
  // The device answers a folder, like a missing file, as not found.
  if (!lidos) co_return e;
  if (lidos->size() > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
  e.bytes = std::move(*lidos);
  e.existe = true;
  co_return e;
}

base::Tarefa<void> AlvosDoCofre::gravarNaRede(std::string caminho, Bytes bytes, std::string hashEsperado) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  ClienteDePasta& cliente = redeDoCofre(rede);
  auto conferir = conferirNoLugar(c, hashEsperado);
  co_await std::move(conferir);
  validarContexto();
  auto gravar = cliente.gravarBytes(c, std::move(bytes));
  co_await std::move(gravar);
  validarContexto();
}

base::Tarefa<void> AlvosDoCofre::removerNaRede(std::string caminho, std::string hashEsperado) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  ClienteDePasta& cliente = redeDoCofre(rede);
  auto conferir = conferirNoLugar(c, hashEsperado);
  co_await std::move(conferir);
  validarContexto();
  auto remover = cliente.remover(c);
  co_await std::move(remover);
  validarContexto();
}

} // namespace zerezi
