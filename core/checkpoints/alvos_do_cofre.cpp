#include <filesystem>
#include <set>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "data/arquivo_atomico.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace fs = std::filesystem;
namespace {

std::string textoDaFalha(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "erro desconhecido";
  }
}

const int* modoEm(const std::optional<std::map<std::string, int>>& modos, const std::string& caminho) {
  if (!modos) return nullptr;
  auto it = modos->find(caminho);
  return it == modos->end() ? nullptr : &it->second;
}

} // namespace

bool AlvosDoCofre::noHospedeiro() const { return projeto && projeto->onde == OndeMora::ssh; }
bool AlvosDoCofre::naRede() const { return projeto && projeto->onde == OndeMora::rede; }

// The plain reads are this device's; an SSH host and a LAN folder are
// reached through the `NoLugar` forms.
void AlvosDoCofre::exigirLocal() const {
  if (!projeto || projeto->onde == OndeMora::local) return;
  if (projeto->onde == OndeMora::ssh) throw std::runtime_error(t("Sem conexão com o servidor."));
  throw std::runtime_error(t("Sem ligação com o outro aparelho."));
}

void Checkpoints::validarAlvo(const std::string& caminho, const Projeto* projeto, const Validador& contexto) const {
  const std::string ident = projeto ? projeto->identidadeNoCatalogo() : std::string();
  auto escopo = [&] {
    validarContexto(contexto);
    if (validarAlvoNoEscopoDeEscrita) validarAlvoNoEscopoDeEscrita(caminho, ident);
  };
  escopo();
  // On an SSH host the links are looked for over SFTP, right before each use;
  // a LAN folder's device resolves each path inside its share itself, and
  // the same path on this device is some other file or none.
  const bool fora = projeto && projeto->onde != OndeMora::local;
  if (conferirCaminhoSemLinks && !fora) conferirCaminhoSemLinks(caminho);
  escopo();
}

EstadoDoArquivo AlvosDoCofre::lerAtual(const std::string& caminho) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  exigirLocal();
  EstadoDoArquivo e;
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(c, ec))) {
    e.bytes = cofre::lerLocalLimitado(c, contexto);
    e.existe = true;
  }
  validarContexto();
  return e;
}

std::optional<int> AlvosDoCofre::modoAtual(const std::string& caminho) const {
  if (projeto && projeto->onde == OndeMora::rede) throw std::runtime_error("checkpoint_mode_unavailable");
  cofre.validarAlvo(caminho, projeto, contexto);
  if (projeto && projeto->onde == OndeMora::ssh) throw std::runtime_error("executor_unavailable");
  struct stat st {};
  std::optional<int> modo;
  if (::stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode)) modo = static_cast<int>(st.st_mode & 0777);
  validarContexto();
  return modo;
}

base::Tarefa<EstadoDoArquivo> AlvosDoCofre::lerNoLugar(std::string caminho) const {
  if (naRede()) {
    auto ler = lerNaRede(std::move(caminho));
    co_return co_await std::move(ler);
  }
  if (!noHospedeiro()) co_return lerAtual(caminho);
  auto ler = lerNoHospedeiro(std::move(caminho));
  co_return co_await std::move(ler);
}

base::Tarefa<std::optional<int>> AlvosDoCofre::modoNoLugar(std::string caminho) const {
  if (!noHospedeiro()) co_return modoAtual(caminho);
  auto ler = modoNoHospedeiro(std::move(caminho));
  co_return co_await std::move(ler);
}

base::Tarefa<void> AlvosDoCofre::conferirNoLugar(std::string caminho, std::string hashEsperado) const {
  auto ler = lerNoLugar(std::move(caminho));
  if (Checkpoints::hashEstado(co_await std::move(ler)) != hashEsperado)
    throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
}

base::Tarefa<void> AlvosDoCofre::conferirModoNoLugar(std::string caminho, std::optional<int> modoEsperado) const {
  if (!modoEsperado) co_return;
  auto ler = modoNoLugar(std::move(caminho));
  auto modo = co_await std::move(ler);
  if (modo && *modo != *modoEsperado) throw std::runtime_error("checkpoint_mode_changed");
}

base::Tarefa<void> AlvosDoCofre::removerNoLugar(std::string caminho, std::string hashEsperado,
                                                std::optional<int> modoEsperado) const {
  if (naRede()) {
    auto remover = removerNaRede(std::move(caminho), std::move(hashEsperado));
    co_await std::move(remover);
    co_return;
  }
  if (!noHospedeiro()) co_return removerAtual(caminho, hashEsperado, modoEsperado);
  auto remover = removerNoHospedeiro(std::move(caminho), std::move(hashEsperado), modoEsperado);
  co_await std::move(remover);
}

void AlvosDoCofre::conferirAtual(const std::string& caminho, const std::string& hashEsperado) const {
  if (Checkpoints::hashEstado(lerAtual(caminho)) != hashEsperado)
    throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
}

void AlvosDoCofre::conferirModo(const std::string& caminho, std::optional<int> modoEsperado) const {
  if (!modoEsperado) return;
  auto modo = modoAtual(caminho);
  if (modo && *modo != *modoEsperado) throw std::runtime_error("checkpoint_mode_changed");
}

base::Tarefa<void> AlvosDoCofre::gravarAtual(std::string caminho, Bytes bytes, std::string hashEsperado,
                                             std::optional<int> modoEsperado, std::optional<int> modoNovo) const {
  if (naRede()) {
    // The other device keeps the file's mode; none is asked for there.
    auto escrita = gravarNaRede(std::move(caminho), std::move(bytes), std::move(hashEsperado));
    co_await std::move(escrita);
    co_return;
  }
  if (noHospedeiro()) {
    auto escrita = gravarNoHospedeiro(std::move(caminho), std::move(bytes), std::move(hashEsperado), modoEsperado,
                                      modoNovo);
    co_await std::move(escrita);
    co_return;
  }
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  exigirLocal();
  OpcoesDeGravacao opcoes;
  opcoes.modoPosix = modoNovo;
  const AlvosDoCofre eu = *this;
  opcoes.validar = [eu] { eu.validarContexto(); };
  // The target is verified in the instant before it is replaced.
  opcoes.validarAntesDeTrocar = [eu, c, hashEsperado, modoEsperado]() -> base::Tarefa<void> {
    eu.conferirModo(c, modoEsperado);
    eu.conferirAtual(c, hashEsperado);
    co_return;
  };
  auto escrita = ArquivoAtomico::gravarBytes(c, std::move(bytes), std::move(opcoes));
  co_await std::move(escrita);
  validarContexto();
}

void AlvosDoCofre::removerAtual(const std::string& caminho, const std::string& hashEsperado,
                                std::optional<int> modoEsperado) const {
  const std::string c = cofre::normalizar(caminho, projeto);
  validarContexto();
  cofre.validarAlvo(c, projeto, contexto);
  validarContexto();
  exigirLocal();
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(c, ec))) {
    conferirAtual(c, hashEsperado);
    conferirModo(c, modoEsperado);
    validarContexto();
    if (::unlink(c.c_str()) != 0) throw std::system_error(errno, std::generic_category(), c);
  }
  validarContexto();
}

base::Tarefa<void> AlvosDoCofre::trocarEstado(std::string caminho, EstadoDoArquivo novo, std::string hashEsperadoAtual,
                                              std::optional<int> modoEsperado, std::optional<int> modoNovo) const {
  const std::string hashNovo = Checkpoints::hashEstado(novo);
  if (hashNovo != hashEsperadoAtual || modoNovo) {
    if (novo.existe) {
      auto escrita = gravarAtual(caminho, novo.bytes, hashEsperadoAtual, modoEsperado, modoNovo);
      co_await std::move(escrita);
    } else {
      auto remocao = removerNoLugar(caminho, hashEsperadoAtual, modoEsperado);
      co_await std::move(remocao);
    }
  }
  auto conferir = conferirNoLugar(caminho, hashNovo);
  co_await std::move(conferir);
}

base::Tarefa<void> AlvosDoCofre::aplicarTrocas(std::vector<TrocaDoCheckpoint> trocas,
                                               std::map<std::string, int> modosEsperados,
                                               std::optional<std::map<std::string, int>> modosNovos,
                                               std::function<base::Tarefa<void>(std::string)> antesDeTrocar) const {
  std::set<std::string> identidades;
  for (const auto& troca : trocas) {
    if (!identidades.insert(cofre::identidade(troca.caminho, projeto)).second)
      throw std::runtime_error(t("O trecho já não existe."));
    auto conferir = conferirNoLugar(troca.caminho, Checkpoints::hashEstado(troca.atual));
    co_await std::move(conferir);
  }

  std::map<std::string, std::optional<int>> modosLidos;
  if (modosNovos || !modosEsperados.empty()) {
    auto conferirMapa = [&](const std::map<std::string, int>& m) {
      for (const auto& [caminho, modo] : m)
        if (modo < 0 || modo > 511 || !identidades.count(cofre::identidade(caminho, projeto)))
          throw std::invalid_argument("invalid_checkpoint_modes");
    };
    if (modosNovos) conferirMapa(*modosNovos);
    conferirMapa(modosEsperados);
    for (const auto& troca : trocas) {
      auto ler = modoNoLugar(troca.caminho);
      auto modo = co_await std::move(ler);
      modosLidos[troca.caminho] = modo;
      auto esperado = modosEsperados.find(troca.caminho);
      if (esperado != modosEsperados.end() && (!modo || *modo != esperado->second))
        throw std::runtime_error("checkpoint_mode_changed");
    }
  }
  auto lido = [&](const std::string& caminho) -> std::optional<int> {
    auto it = modosLidos.find(caminho);
    return it == modosLidos.end() ? std::nullopt : it->second;
  };
  auto novoModo = [&](const std::string& caminho) -> std::optional<int> {
    const int* m = modoEm(modosNovos, caminho);
    return m ? std::optional<int>(*m) : std::nullopt;
  };

  std::size_t aplicadas = 0;
  std::exception_ptr falha;
  try {
    for (const auto& troca : trocas) {
      validarContexto();
      if (antesDeTrocar) {
        auto aviso = antesDeTrocar(troca.caminho);
        co_await std::move(aviso);
      }
      validarContexto();
      ++aplicadas;
      auto passo = trocarEstado(troca.caminho, troca.novo, Checkpoints::hashEstado(troca.atual), lido(troca.caminho),
                                novoModo(troca.caminho));
      co_await std::move(passo);
    }
    for (const auto& troca : trocas) {
      auto modo = conferirModoNoLugar(troca.caminho, novoModo(troca.caminho));
      co_await std::move(modo);
      auto conteudo = conferirNoLugar(troca.caminho, Checkpoints::hashEstado(troca.novo));
      co_await std::move(conteudo);
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha) co_return;

  validarContexto();
  std::vector<std::string> falhasDoRetorno;
  for (std::size_t i = aplicadas; i-- > 0;) {
    const auto& troca = trocas[i];
    std::exception_ptr erro;
    try {
      auto ler = lerNoLugar(troca.caminho);
      const EstadoDoArquivo agora = co_await std::move(ler);
      std::optional<int> modo;
      if (modosNovos) {
        auto lerModo = modoNoLugar(troca.caminho);
        modo = co_await std::move(lerModo);
      }
      const std::string h = Checkpoints::hashEstado(agora);
      if (h == Checkpoints::hashEstado(troca.atual) && (!modosNovos || modo == lido(troca.caminho))) continue;
      const auto modoQueria = novoModo(troca.caminho);
      if (h != Checkpoints::hashEstado(troca.novo) || (troca.novo.existe && modoQueria && modo != modoQueria))
        throw std::runtime_error(t("Destino mudou durante o aceite; rollback bloqueado."));
      auto volta = trocarEstado(troca.caminho, troca.atual, h, modoQueria, lido(troca.caminho));
      co_await std::move(volta);
    } catch (...) {
      erro = std::current_exception();
    }
    if (erro) {
      validarContexto();
      falhasDoRetorno.push_back(textoDaFalha(erro));
    }
  }
  std::string texto = textoDaFalha(falha);
  if (!falhasDoRetorno.empty()) {
    texto += " · rollback: ";
    for (std::size_t k = 0; k < falhasDoRetorno.size(); ++k) texto += (k ? "; " : "") + falhasDoRetorno[k];
  }
  throw std::runtime_error(texto);
}

} // namespace zerezi
