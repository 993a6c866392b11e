#include "core/projetos/aplicacao_bytes_exatos.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kExatosMaiorArquivo = 8388608;
constexpr std::size_t kExatosMaiorLote = 33554432;
constexpr std::size_t kExatosMaisTrocas = 100;
constexpr int kExatosModoPadrao = 0644;

using BytesExatos = std::vector<std::uint8_t>;

[[noreturn]] void exatosFalhar(const char* codigo) { throw ErroDeEstadoDoArquivo(codigo); }

struct EstadoLidoExato {
  std::optional<BytesExatos> bytes;
  std::optional<int> modo;
};

// Collapses ".", ".." and repeated separators; no trailing separator.
std::string exatosNormalizado(const std::string& caminho) {
  std::string n = std::filesystem::path(caminho).lexically_normal().string();
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

// On a worker: the file below the root, opened without following any link.
// A link, a folder or anything not regular fails with the file limit.
EstadoLidoExato exatosLerLocal(const std::string& raiz, std::vector<std::string> componentes, const std::string& caminho) {
  if (componentes.empty()) exatosFalhar("checkpoint_file_limit");
  const std::string nome = componentes.back();
  componentes.pop_back();
  auto pasta = na_raiz::abrirPasta(raiz, componentes, false, caminho);
  if (!pasta) return {};
  struct stat st {};
  if (::fstatat(pasta->get(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    throw std::system_error(errno, std::generic_category(), caminho);
  }
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kExatosMaiorArquivo) exatosFalhar("checkpoint_file_limit");
  na_raiz::Descritor fd(::openat(pasta->get(), nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return {};
    if (errno == ELOOP) exatosFalhar("checkpoint_file_limit");
    throw std::system_error(errno, std::generic_category(), caminho);
  }
  struct stat aberto {};
  if (::fstat(fd.get(), &aberto) != 0 || !S_ISREG(aberto.st_mode)) exatosFalhar("checkpoint_file_limit");
  BytesExatos bytes;
  std::uint8_t bloco[65536];
  while (bytes.size() <= kExatosMaiorArquivo) {
    const ssize_t n = ::read(fd.get(), bloco, sizeof bloco);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), caminho);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), bloco, bloco + n);
  }
  if (bytes.size() > kExatosMaiorArquivo) exatosFalhar("checkpoint_file_limit");
  return {std::move(bytes), static_cast<int>(aberto.st_mode & 0777)};
}

// One call's state: the checks every step runs and the modes read when the
// batch was validated.
class TransacaoDeBytesExatos {
public:
  TransacaoDeBytesExatos(Projeto projeto, std::function<void()> validar, ClienteSftp* sftp, AntesDeGravar antesDeGravar)
      : projeto_(std::move(projeto)), validar_(std::move(validar)), sftp_(sftp),
        antesDeGravar_(std::move(antesDeGravar)),
        identidade_(projeto_.identidadeNoCatalogo()), store_(Projetos::instance().store()) {
    if (store_.pronto()) chave_ = store_.chaveDoDonoDasTarefas();
  }

  void conferir(const std::string& caminho) const {
    if (validar_) validar_();
    ContextoDeEdicao::conferir();
    if (chave_ && store_.chaveDoDonoDasTarefas() != *chave_) throw ErroDeFormato("account_changed");
    auto partes = confinamento::componentesSob(caminho, projeto_.caminho);
    if (!partes || partes->empty()) exatosFalhar("checkpoint_path_outside_project");
    auto& permissoes = Permissoes::instance();
    permissoes.validarEscopoDeEscrita();
    permissoes.validarAlvoNoEscopoDeEscrita(caminho, identidade_);
  }

  base::Tarefa<EstadoLidoExato> ler(std::string caminho) {
    conferir(caminho);
    if (projeto_.remoto()) {
      auto remoto = lerPorSftp(caminho);
      co_return co_await std::move(remoto);
    }
    Projetos::instance().conferirCaminhoSemLinks(caminho, projeto_, {}, [this, caminho] { conferir(caminho); });
    conferir(caminho);
    auto partes = confinamento::componentesSob(caminho, projeto_.caminho);
    auto trabalho = base::emTrabalhador(
        [raiz = projeto_.caminho, componentes = *partes, caminho] { return exatosLerLocal(raiz, componentes, caminho); });
    EstadoLidoExato lido = co_await std::move(trabalho);
    conferir(caminho);
    co_return lido;
  }

  // The bits a kept file must end with.
  int modoAlvo(const TrocaDeBytesExatos& t) const {
    if (t.modoDepois) return *t.modoDepois;
    return modoLido(t.caminho).value_or(kExatosModoPadrao);
  }
  std::optional<int> modoLido(const std::string& caminho) const {
    const auto it = modos_.find(caminho);
    return it == modos_.end() ? std::nullopt : it->second;
  }
  void guardarModo(const std::string& caminho, std::optional<int> modo) { modos_[caminho] = modo; }

  base::Tarefa<void> escrever(const TrocaDeBytesExatos& t, bool paraFrente) {
    const std::string& c = t.caminho;
    const std::optional<BytesExatos>& esperado = paraFrente ? t.antes : t.depois;
    const std::optional<BytesExatos>& novo = paraFrente ? t.depois : t.antes;
    const std::optional<int> modoAPor = paraFrente ? std::optional<int>(modoAlvo(t)) : modoLido(c);
    const std::optional<int> modoEsperado =
        !esperado ? std::nullopt : paraFrente ? modoLido(c) : std::optional<int>(modoAlvo(t));
    conferir(c);
    if (!novo && !esperado) co_return;
    if (paraFrente && antesDeGravar_) {
      // Validation found exactly these bytes; the write checks them again.
      auto guardar = antesDeGravar_(esperado.has_value(), esperado.value_or(BytesExatos{}));
      co_await std::move(guardar);
      conferir(c);
    }
    if (projeto_.remoto()) {
      auto remoto = escreverPorSftp(c, esperado, novo, modoAPor, modoEsperado);
      co_await std::move(remoto);
    } else if (!novo) {
      auto remover = Projetos::instance().remover(c, projeto_,
                                                  {.estadoEsperado = EstadoVisto{*esperado, true},
                                                   .modoPosixEsperado = modoEsperado,
                                                   .validar = [this, c] { conferir(c); }});
      co_await std::move(remover);
    } else {
      const std::string fp = impressaoDosBytes(esperado);
      AntesDeGravar antes = [this, c, fp](bool existia, BytesExatos bytes) -> base::Tarefa<void> {
        conferir(c);
        if (impressaoDosBytes(existia ? std::optional<BytesExatos>(std::move(bytes)) : std::nullopt) != fp)
          exatosFalhar("checkpoint_changed_since_task");
        co_return;
      };
      auto gravar = Projetos::instance().gravarBytes(c, *novo, projeto_,
                                                     {.antesDeGravar = std::move(antes),
                                                      .modoPosix = modoAPor,
                                                      .modoPosixEsperado = modoEsperado,
                                                      .validar = [this, c] { conferir(c); }});
      co_await std::move(gravar);
    }
    auto ler = this->ler(c);
    const EstadoLidoExato lido = co_await std::move(ler);
    if (impressaoDosBytes(lido.bytes) != impressaoDosBytes(novo)) exatosFalhar("checkpoint_changed_after_restore");
    if (novo && modoAPor && lido.modo && *lido.modo != *modoAPor) exatosFalhar("checkpoint_changed_after_restore");
  }

private:
  base::Tarefa<EstadoLidoExato> lerPorSftp(std::string caminho) {
    if (!sftp_) exatosFalhar("executor_unavailable");
    auto links = conferirSemLinksPorSftp(caminho);
    co_await std::move(links);
    conferir(caminho);
    AtributosSftp atributos;
    bool ausente = false;
    try {
      auto pedir = sftp_->atributosSemSeguir(caminho);
      atributos = co_await std::move(pedir);
    } catch (const ErroSftp& e) {
      if (e.status() != ErroSftp::kSemArquivo) throw;
      ausente = true;
    }
    conferir(caminho);
    if (ausente) co_return EstadoLidoExato{};
    if (atributos.tipo != AtributosSftp::Tipo::regular || !atributos.tamanho || *atributos.tamanho > kExatosMaiorArquivo)
      exatosFalhar("checkpoint_file_limit");
    auto pedir = sftp_->ler(caminho, kExatosMaiorArquivo + 1);
    BytesExatos bytes = co_await std::move(pedir);
    conferir(caminho);
    if (bytes.size() > kExatosMaiorArquivo) exatosFalhar("checkpoint_file_limit");
    co_return EstadoLidoExato{std::move(bytes), atributos.modo};
  }

  // No folder above the file, up to the server's root, may be a link.
  base::Tarefa<void> conferirSemLinksPorSftp(std::string caminho) {
    std::filesystem::path atual = std::filesystem::path(caminho).parent_path();
    while (!atual.empty() && atual != atual.root_path()) {
      conferir(caminho);
      bool link = false;
      try {
        auto pedir = sftp_->atributosSemSeguir(atual.string());
        link = (co_await std::move(pedir)).tipo == AtributosSftp::Tipo::link;
      } catch (const ErroSftp& e) {
        if (e.status() != ErroSftp::kSemArquivo) throw;
      }
      if (link) throw ErroDeEstadoDoArquivo(t("Checkpoint bloqueado: caminho com link simbólico."));
      atual = atual.parent_path();
    }
  }

  // The project's file operations do not reach SSH folders yet: the same
  // checks run here around the client's own atomic write.
  base::Tarefa<void> escreverPorSftp(std::string c, std::optional<BytesExatos> esperado, std::optional<BytesExatos> novo,
                                     std::optional<int> modoAPor, std::optional<int> modoEsperado) {
    auto ler = this->ler(c);
    const EstadoLidoExato atual = co_await std::move(ler);
    if (impressaoDosBytes(atual.bytes) != impressaoDosBytes(esperado)) exatosFalhar("checkpoint_changed_since_task");
    if (modoEsperado && atual.modo && *atual.modo != *modoEsperado) exatosFalhar("checkpoint_mode_changed");
    conferir(c);
    if (!novo) {
      auto remover = sftp_->remover(c);
      co_await std::move(remover);
    } else {
      auto gravar = sftp_->gravar(c, *novo, modoAPor ? modoAPor : atual.modo);
      co_await std::move(gravar);
    }
    conferir(c);
  }

  Projeto projeto_;
  std::function<void()> validar_;
  ClienteSftp* sftp_;
  AntesDeGravar antesDeGravar_;
  std::string identidade_;
  Store& store_;
  std::optional<std::string> chave_;
  std::map<std::string, std::optional<int>> modos_;
};

} // namespace

std::string impressaoDosBytes(const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (!bytes) return "-";
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes->data(), bytes->size());
  std::string r(h);
  g_free(h);
  return r;
}

base::Tarefa<void> aplicarBytesExatos(Projeto projeto, std::vector<TrocaDeBytesExatos> trocas,
                                      std::function<void()> validar, OpcoesDosBytesExatos opcoes) {
  if (projeto.naRede() || trocas.size() > kExatosMaisTrocas) exatosFalhar("checkpoint_file_count_limit");
  TransacaoDeBytesExatos tx(projeto, std::move(validar), opcoes.sftp, std::move(opcoes.antesDeGravar));

  std::set<std::string> vistos;
  std::size_t totalAntes = 0;
  std::size_t totalDepois = 0;
  for (auto& troca : trocas) {
    tx.conferir(exatosNormalizado(troca.caminho));
    troca.caminho = exatosNormalizado(troca.caminho);
    if (!vistos.insert(troca.caminho).second) exatosFalhar("checkpoint_duplicate_path");
    const std::size_t antes = troca.antes ? troca.antes->size() : 0;
    const std::size_t depois = troca.depois ? troca.depois->size() : 0;
    if (antes > kExatosMaiorArquivo || depois > kExatosMaiorArquivo) exatosFalhar("checkpoint_file_limit");
    for (const auto& m : {troca.modoAntes, troca.modoDepois})
      if (m && (*m < 0 || *m > 0777)) throw std::invalid_argument("modo POSIX fora de 0..511");
    totalAntes += antes;
    totalDepois += depois;
    if (totalAntes > kExatosMaiorLote || totalDepois > kExatosMaiorLote) exatosFalhar("checkpoint_total_limit");
    auto ler = tx.ler(troca.caminho);
    const EstadoLidoExato lido = co_await std::move(ler);
    if (troca.modoAntes && troca.modoAntes != lido.modo) exatosFalhar("checkpoint_mode_changed");
    if (impressaoDosBytes(lido.bytes) != impressaoDosBytes(troca.antes)) exatosFalhar("checkpoint_changed_since_task");
    tx.guardarModo(troca.caminho, lido.modo);
  }
  if (opcoes.somenteConferir) co_return;

  std::vector<const TrocaDeBytesExatos*> aplicadas;
  // The file being written when the batch failed, until its write returned.
  const TrocaDeBytesExatos* emCurso = nullptr;
  std::exception_ptr falha;
  try {
    for (const auto& troca : trocas) {
      const bool mesmoConteudo = impressaoDosBytes(troca.antes) == impressaoDosBytes(troca.depois);
      if (mesmoConteudo && (!troca.modoDepois || troca.modoDepois == tx.modoLido(troca.caminho))) continue;
      aplicadas.push_back(&troca);
      emCurso = &troca;
      auto escrever = tx.escrever(troca, true);
      co_await std::move(escrever);
      emCurso = nullptr;
    }
    for (const auto& troca : trocas) {
      auto ler = tx.ler(troca.caminho);
      const EstadoLidoExato lido = co_await std::move(ler);
      if (impressaoDosBytes(lido.bytes) != impressaoDosBytes(troca.depois)) exatosFalhar("checkpoint_changed_after_restore");
      if (troca.depois && lido.modo && *lido.modo != tx.modoAlvo(troca)) exatosFalhar("checkpoint_changed_after_restore");
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha) co_return;

  // Back in reverse order; a file someone else changed again is left alone.
  std::vector<std::string> naoVoltaram;
  for (auto it = aplicadas.rbegin(); it != aplicadas.rend(); ++it) {
    const TrocaDeBytesExatos& troca = **it;
    try {
      auto ler = tx.ler(troca.caminho);
      const EstadoLidoExato lido = co_await std::move(ler);
      const std::string fp = impressaoDosBytes(lido.bytes);
      if (fp == impressaoDosBytes(troca.antes) && lido.modo == tx.modoLido(troca.caminho)) continue;
      // A write refused by its last check never touched the file: what it
      // holds is someone else's, not a conflict of ours.
      if (&troca == emCurso && fp != impressaoDosBytes(troca.depois)) continue;
      if (fp != impressaoDosBytes(troca.depois) || (lido.modo && *lido.modo != tx.modoAlvo(troca)))
        exatosFalhar("checkpoint_rollback_conflict");
      auto escrever = tx.escrever(troca, false);
      co_await std::move(escrever);
    } catch (...) {
      naoVoltaram.push_back(troca.caminho);
    }
  }
  if (naoVoltaram.empty()) std::rethrow_exception(falha);
  exatosFalhar("checkpoint_rollback_incomplete");
}

} // namespace zerezi
