// A turn's targets on an SSH host, reached through the conversation's SFTP
// channel. Every use walks the levels below the project's root without
// following links and refuses one; a replacement is an exclusive sibling,
// renamed over the file only once the target still holds what undo expects.
#include <stdexcept>

#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/arquivos_remotos.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

namespace remotos = arquivos_remotos;

ClienteSftp& hospedeiroCanal(ClienteSftp* sftp) {
  if (!sftp) throw std::runtime_error(t("Sem conexão com o servidor."));
  return *sftp;
}

// The path's attributes, none when it is missing; a link at the end or on
// the way, or a path outside the project, refuses it.
base::Tarefa<std::optional<AtributosSftp>> hospedeiroAtributos(ClienteSftp& sftp, std::string caminho,
                                                               const Projeto& projeto, Validador validar) {
  remotos::confinar(caminho, projeto);
  std::optional<AtributosSftp> a;
  try {
    auto pedir = remotos::atributosNoProjeto(sftp, caminho, projeto, false, validar);
    a = co_await std::move(pedir);
  } catch (const ErroDeEstadoDoArquivo& e) {
    if (std::string(e.what()).rfind(na_raiz::textoDeLink(""), 0) != 0) throw;
    throw std::runtime_error(t("Checkpoint bloqueado: caminho com link simbólico."));
  }
  co_return a;
}

bool hospedeiroRegular(const std::optional<AtributosSftp>& a) {
  return a && a->tipo == AtributosSftp::Tipo::regular;
}

} // namespace

base::Tarefa<EstadoDoArquivo> AlvosDoCofre::lerNoHospedeiro(std::string caminho) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  ClienteSftp& canal = hospedeiroCanal(sftp);
  const Validador validar = [this] { validarContexto(); };
  auto antes = hospedeiroAtributos(canal, c, *projeto, validar);
  const std::optional<AtributosSftp> a = co_await std::move(antes);
  EstadoDoArquivo e;
  // Anything but a plain file reads as absent, as on this device.
  if (!hospedeiroRegular(a)) co_return e;
  if (a->tamanho && *a->tamanho > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
  auto ler = canal.ler(c, kLimiteDoCheckpoint + 1);
  e.bytes = co_await std::move(ler);
  validarContexto();
  if (e.bytes.size() > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
  // SFTP opens follow links: what was read must still be the plain file.
  auto depois = hospedeiroAtributos(canal, c, *projeto, validar);
  if (!hospedeiroRegular(co_await std::move(depois)))
    throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
  e.existe = true;
  co_return e;
}

base::Tarefa<std::optional<int>> AlvosDoCofre::modoNoHospedeiro(std::string caminho) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  cofre.validarAlvo(c, projeto, contexto);
  auto pedir = hospedeiroAtributos(hospedeiroCanal(sftp), c, *projeto, [this] { validarContexto(); });
  const std::optional<AtributosSftp> a = co_await std::move(pedir);
  validarContexto();
  if (!hospedeiroRegular(a) || !a->modo) co_return std::nullopt;
  co_return *a->modo & 0777;
}

base::Tarefa<void> AlvosDoCofre::gravarNoHospedeiro(std::string caminho, Bytes bytes, std::string hashEsperado,
                                                    std::optional<int> modoEsperado,
                                                    std::optional<int> modoNovo) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  if (modoNovo && (*modoNovo < 0 || *modoNovo > 0777)) throw std::invalid_argument("invalid_checkpoint_modes");
  ClienteSftp& canal = hospedeiroCanal(sftp);
  remotos::confinar(c, *projeto);
  const Validador validar = [this] { validarContexto(); };
  // A folder the turn removed comes back with the file.
  const auto barra = c.find_last_of(remotos::estiloWindows(*projeto) ? "/\\" : "/");
  const std::string pai = barra == std::string::npos || barra == 0 ? std::string() : c.substr(0, barra);
  if (!pai.empty() && !Checkpoints::mesmoCaminho(pai, projeto->caminho, projeto)) {
    auto niveis = remotos::criarNiveis(canal, pai, *projeto, validar);
    co_await std::move(niveis);
  }
  // A replaced file keeps its permission bits unless undo names others.
  std::optional<int> modo = modoNovo;
  if (!modo) {
    auto atual = modoNoHospedeiro(c);
    modo = co_await std::move(atual);
  }
  const std::string temporario = remotos::temporarioDe(c);
  std::exception_ptr falha;
  bool trocado = false;
  try {
    validarContexto();
    auto criar = canal.criarExclusivo(temporario, std::move(bytes), modo);
    co_await std::move(criar);
    validarContexto();
    // The target is verified in the instant before it is replaced.
    auto conferirModo = conferirModoNoLugar(c, modoEsperado);
    co_await std::move(conferirModo);
    auto conferir = conferirNoLugar(c, hashEsperado);
    co_await std::move(conferir);
    auto trocar = canal.renomear(temporario, c);
    co_await std::move(trocar);
    trocado = true;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    if (!trocado) {
      try {
        auto apagar = canal.remover(temporario);
        co_await std::move(apagar);
      } catch (const std::exception&) {
        // The first failure is the one the person needs to read.
      }
    }
    std::rethrow_exception(falha);
  }
  validarContexto();
}

base::Tarefa<void> AlvosDoCofre::removerNoHospedeiro(std::string caminho, std::string hashEsperado,
                                                     std::optional<int> modoEsperado) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  ClienteSftp& canal = hospedeiroCanal(sftp);
  auto pedir = hospedeiroAtributos(canal, c, *projeto, [this] { validarContexto(); });
  if (hospedeiroRegular(co_await std::move(pedir))) {
    auto conferir = conferirNoLugar(c, hashEsperado);
    co_await std::move(conferir);
    auto conferirModo = conferirModoNoLugar(c, modoEsperado);
    co_await std::move(conferirModo);
    validarContexto();
    auto remover = canal.remover(c);
    co_await std::move(remover);
  }
  validarContexto();
}

} // namespace zerezi
