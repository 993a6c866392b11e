// The folder server's reference listing and read, stricter than the plain
// ones (links resolved, secret-looking names refused, time and size bounded,
// a change meanwhile detected), and the snapshot of the background tasks
// that run in the shared folder.
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/pasta_rede/servidor_de_pasta_privado.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kOrcamentoDaReferencia = 5s;
constexpr auto kRaizDoRetrato = 1s;
constexpr auto kPastaDaTarefa = 300ms;
constexpr auto kTrabalhoDoRetrato = 2s;
constexpr std::size_t kCandidatosDoRetrato = 32;
constexpr std::size_t kEntradasDoRetrato = 4;
constexpr std::size_t kMarcosDoRetrato = 30;

std::optional<std::string> referenciasRealpath(const std::string& caminho) {
  char* r = ::realpath(caminho.c_str(), nullptr);
  if (!r) return std::nullopt;
  std::string s = r;
  std::free(r);
  return s;
}

gboolean referenciasCancelarNoPrazo(gpointer dados) {
  static_cast<base::Cancelamento*>(dados)->cancelar();
  return G_SOURCE_REMOVE;
}

void referenciasSoltarCancelamento(gpointer dados) { delete static_cast<base::Cancelamento*>(dados); }

// One blocking step on a worker, given until `limite`; past it the step is
// left to finish on its own and `esgotado` is raised.
template <typename F>
auto referenciasNoPrazo(Relogio::time_point limite, F passo, const char* esgotado)
    -> base::Tarefa<std::invoke_result_t<F&>> {
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
  if (resta.count() <= 0) throw ErroDeReferencia(esgotado);
  base::Cancelamento cancelamento;
  const guint fonte = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(resta.count()),
                                         referenciasCancelarNoPrazo, new base::Cancelamento(cancelamento),
                                         referenciasSoltarCancelamento);
  try {
    auto trabalho = base::emTrabalhador(std::move(passo), cancelamento);
    auto r = co_await std::move(trabalho);
    if (!cancelamento.cancelado()) g_source_remove(fonte);
    co_return r;
  } catch (const base::TarefaCancelada&) {
    throw ErroDeReferencia(esgotado);
  } catch (...) {
    if (!cancelamento.cancelado()) g_source_remove(fonte);
    throw;
  }
}

struct CaminhosReais {
  std::string raiz, referencia, alvo;
  bool operator==(const CaminhosReais&) const = default;
};

CaminhosReais referenciasReais(const std::string& raiz, const std::string& referencia, const std::string& alvo) {
  auto r = referenciasRealpath(raiz), ref = referenciasRealpath(referencia), a = referenciasRealpath(alvo);
  if (!r || !ref || !a) throw ErroDeReferencia("reference_outside_project");
  return {*r, *ref, *a};
}

// The target must lie in the reference root (`igualVale`: or be it) by a
// path that may be shown, and the reference root in the share.
void referenciasConferir(const CaminhosReais& c, bool igualVale) {
  if (!servidor_pasta::sob(c.referencia, c.raiz)) throw ErroDeReferencia("reference_outside_project");
  if (c.alvo == c.referencia) {
    if (!igualVale) throw ErroDeReferencia("reference_outside_project");
    return;
  }
  if (!servidor_pasta::sob(c.alvo, c.referencia) ||
      !BuscaDeMencoes::caminhoPublicavel(servidor_pasta::relativo(c.alvo, c.referencia)))
    throw ErroDeReferencia("reference_outside_project");
}

struct ListagemReal {
  CaminhosReais caminhos;
  std::vector<ItemArquivo> itens;
};

ListagemReal referenciasListar(std::string raiz, std::string referencia, std::string pasta, std::size_t maximo,
                               Relogio::time_point limite) {
  ListagemReal r;
  r.caminhos = referenciasReais(raiz, referencia, pasta);
  referenciasConferir(r.caminhos, true);
  const std::string& real = r.caminhos.alvo;
  int fd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("reference_list_failed");
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    throw std::runtime_error("reference_list_failed");
  }
  struct Fechar {
    DIR* d;
    ~Fechar() { ::closedir(d); }
  } fechar{d};
  while (r.itens.size() < maximo) {
    if (Relogio::now() >= limite) throw ErroDeReferencia("reference_timeout");
    dirent* e = ::readdir(d);
    if (!e) break;
    const std::string nome = e->d_name;
    if (nome == "." || nome == ".." || !BuscaDeMencoes::caminhoPublicavel(nome)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) continue;
    ItemArquivo item;
    item.nome = nome;
    item.caminho = real == "/" ? "/" + nome : real + "/" + nome;
    item.pasta = S_ISDIR(st.st_mode);
    item.tamanho = item.pasta ? 0 : st.st_size;
    r.itens.push_back(std::move(item));
  }
  return r;
}

struct EstadoDoArquivo {
  std::int64_t tamanho = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const EstadoDoArquivo&) const = default;
};

struct LeituraReal {
  CaminhosReais caminhos;
  EstadoDoArquivo estado;
  std::vector<std::uint8_t> bytes;
};

EstadoDoArquivo referenciasEstado(const struct stat& st) {
  return {st.st_size, std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

LeituraReal referenciasLer(std::string raiz, std::string referencia, std::string arquivo, std::int64_t maximo,
                           Relogio::time_point limite) {
  LeituraReal r;
  r.caminhos = referenciasReais(raiz, referencia, arquivo);
  referenciasConferir(r.caminhos, false);
  struct stat st {};
  if (::stat(r.caminhos.alvo.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maximo)
    throw ErroDeReferencia("reference_too_large");
  r.estado = referenciasEstado(st);
  int fd = ::open(r.caminhos.alvo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ErroDeReferencia("reference_changed");
  na_raiz::Descritor arquivoAberto(fd);
  struct stat aberto {};
  if (::fstat(fd, &aberto) != 0 || aberto.st_ino != st.st_ino || aberto.st_dev != st.st_dev)
    throw ErroDeReferencia("reference_changed");
  const auto teto = static_cast<std::size_t>(maximo) + 1;
  std::uint8_t bloco[65536];
  while (r.bytes.size() < teto) {
    if (Relogio::now() >= limite) throw ErroDeReferencia("reference_timeout");
    const std::size_t pedir = std::min(sizeof bloco, teto - r.bytes.size());
    const ssize_t n = ::read(fd, bloco, pedir);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("reference_read_failed");
    }
    if (n == 0) break;
    r.bytes.insert(r.bytes.end(), bloco, bloco + n);
  }
  if (r.bytes.size() > static_cast<std::size_t>(maximo)) throw ErroDeReferencia("reference_too_large");
  return r;
}

nlohmann::json referenciasAmostra(const AmostraDeRecursosDaTarefa& a) {
  nlohmann::json j{{"at", a.em}};
  auto por = [&](const char* chave, const std::optional<double>& v) {
    if (v && std::isfinite(*v) && *v >= 0) j[chave] = *v;
  };
  por("cpuPc", a.cpuPc);
  por("memoryPcMb", a.memoriaPcMb);
  por("freeDiskMb", a.discoLivreMb);
  por("cpuTask", a.cpuTarefa);
  por("memoryTaskMb", a.memoriaTarefaMb);
  por("taskDiskMb", a.discoTarefaMb);
  return j;
}

nlohmann::json referenciasRetratoDesligado() {
  return {{"metricsEnabled", false}, {"tasks", nlohmann::json::array()}};
}

bool referenciasMetricasLigadas(const std::string& dono) {
  Store& s = ServidorDePasta::instance().store();
  return s.pronto() && s.compartilharMetricasCodigo() && s.chaveDoDonoDasTarefas() == dono;
}

} // namespace

base::Tarefa<std::vector<ItemArquivo>> ServidorDePasta::listarReferenciaLimitada(std::string pasta,
                                                                                 std::string raizDaReferencia,
                                                                                 int maxItens) {
  const std::string raiz = e_->raiz;
  auto dentro = servidor_pasta::dentro(raiz, raizDaReferencia);
  if (!dentro) throw ErroDeReferencia("reference_outside_project");
  const std::string ref = *dentro;
  const auto limite = Relogio::now() + kOrcamentoDaReferencia;
  const auto maximo = static_cast<std::size_t>(std::max(maxItens, 0));
  auto listar = [raiz, ref, pasta, maximo, limite] { return referenciasListar(raiz, ref, pasta, maximo, limite); };
  auto listando = referenciasNoPrazo(limite, std::move(listar), "reference_timeout");
  ListagemReal lista = co_await std::move(listando);
  auto conferir = [raiz, ref, pasta] { return referenciasReais(raiz, ref, pasta); };
  auto conferindo = referenciasNoPrazo(limite, std::move(conferir), "reference_timeout");
  CaminhosReais depois = co_await std::move(conferindo);
  if (!(depois == lista.caminhos)) throw ErroDeReferencia("reference_changed");
  co_return std::move(lista.itens);
}

base::Tarefa<std::vector<std::uint8_t>> ServidorDePasta::lerReferenciaLimitada(std::string arquivo,
                                                                               std::string raizDaReferencia,
                                                                               std::int64_t maxBytes) {
  const std::string raiz = e_->raiz;
  auto dentro = servidor_pasta::dentro(raiz, raizDaReferencia);
  if (!dentro) throw ErroDeReferencia("reference_outside_project");
  const std::string ref = *dentro;
  const auto limite = Relogio::now() + kOrcamentoDaReferencia;
  auto ler = [raiz, ref, arquivo, maxBytes, limite] { return referenciasLer(raiz, ref, arquivo, maxBytes, limite); };
  auto lendo = referenciasNoPrazo(limite, std::move(ler), "reference_timeout");
  LeituraReal lido = co_await std::move(lendo);
  auto conferir = [raiz, ref, arquivo, antes = depoisDeLerReferencia] {
    if (antes) antes(arquivo);
    auto c = referenciasReais(raiz, ref, arquivo);
    struct stat st {};
    if (::stat(c.alvo.c_str(), &st) != 0) throw ErroDeReferencia("reference_changed");
    return std::make_pair(c, referenciasEstado(st));
  };
  auto conferindo = referenciasNoPrazo(limite, std::move(conferir), "reference_timeout");
  auto depois = co_await std::move(conferindo);
  if (!(depois.first == lido.caminhos) || !(depois.second == lido.estado)) throw ErroDeReferencia("reference_changed");
  co_return std::move(lido.bytes);
}

base::Tarefa<nlohmann::json> ServidorDePasta::recursosDasTarefas() {
  const std::string dono = e_->donoDasTarefas;
  if (!referenciasMetricasLigadas(dono)) co_return referenciasRetratoDesligado();
  const std::string raiz = e_->raiz, chave = e_->chave;
  std::optional<std::string> raizReal;
  try {
    auto resolver = [raiz] { return referenciasRealpath(raiz); };
    auto resolvendo = referenciasNoPrazo(Relogio::now() + kRaizDoRetrato, std::move(resolver), "snapshot_timeout");
    raizReal = co_await std::move(resolvendo);
  } catch (const std::exception&) {
  }
  if (!raizReal) co_return referenciasRetratoDesligado();
  if (!referenciasMetricasLigadas(dono)) co_return referenciasRetratoDesligado();

  const auto inicio = Relogio::now();
  Tarefas& tarefas = Tarefas::instance();
  auto aceita = [&](const Tarefa& t) {
    return !t.remoto && !t.agente && !t.pasta.empty() && servidor_pasta::dentro(raiz, t.pasta).has_value();
  };
  std::vector<Tarefa> candidatas;
  for (auto& t : tarefas.daContaAtual())
    if (aceita(t)) candidatas.push_back(std::move(t));
  candidatas = tarefasParaAcompanhar(candidatas, false, static_cast<int>(kCandidatosDoRetrato));

  nlohmann::json entradas = nlohmann::json::array();
  for (const auto& t : candidatas) {
    if (entradas.size() >= kEntradasDoRetrato || Relogio::now() - inicio >= kTrabalhoDoRetrato) break;
    if (!aceita(t)) continue;
    std::optional<std::string> pastaReal;
    try {
      auto resolver = [p = t.pasta] { return referenciasRealpath(p); };
      auto resolvendo = referenciasNoPrazo(Relogio::now() + kPastaDaTarefa, std::move(resolver), "snapshot_timeout");
      pastaReal = co_await std::move(resolvendo);
    } catch (const std::exception&) {
    }
    if (!pastaReal || !servidor_pasta::sob(*pastaReal, *raizReal)) continue;
    nlohmann::json entrada{{"state", nomeDoEstado(t.estado)}};
    nlohmann::json recursos = nlohmann::json::array();
    if (amostrasDaTarefa) {
      const auto amostras = amostrasDaTarefa(t.id);
      for (std::size_t i = 0; i < amostras.size(); i += 3) recursos.push_back(referenciasAmostra(amostras[i]));
    }
    entrada["resources"] = std::move(recursos);
    if (!t.conversaId.empty() && tarefas.conversaVisivel(t.conversaId) && missaoDaConversa) {
      if (auto m = missaoDaConversa(t.conversaId)) {
        entrada["missionState"] = m->estado;
        entrada["cycle"] = m->ciclo;
        entrada["completed"] = m->concluidas;
        entrada["total"] = m->total;
        entrada["costCentavos"] = m->custoCentavos;
        nlohmann::json linha = nlohmann::json::array();
        const std::size_t de = m->marcos.size() > kMarcosDoRetrato ? m->marcos.size() - kMarcosDoRetrato : 0;
        for (std::size_t i = de; i < m->marcos.size(); ++i)
          linha.push_back(
              {{"at", m->marcos[i].quando}, {"cycle", m->marcos[i].ciclo}, {"checkpoint", m->marcos[i].checkpoint}});
        entrada["timeline"] = std::move(linha);
      }
    }
    entradas.push_back(std::move(entrada));
  }
  // Sharing stopped, restarted or re-keyed, or another account signed in, meanwhile.
  if (!referenciasMetricasLigadas(dono) || e_->raiz != raiz || e_->chave != chave)
    co_return referenciasRetratoDesligado();
  co_return nlohmann::json{{"metricsEnabled", true}, {"tasks", std::move(entradas)}};
}

} // namespace zerezi
