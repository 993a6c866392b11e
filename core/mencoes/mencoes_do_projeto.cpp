#include "core/mencoes/mencoes_do_projeto.hpp"

#include <glib.h>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/texto.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/mencoes/leitor_referencias_local.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaximoExaminado = 20000;
constexpr std::size_t kPastasDoMapa = 24;
constexpr std::size_t kArquivosDoMapa = 200;
constexpr std::size_t kPastasNaFila = 100;
constexpr std::size_t kEntradasDaListagem = 400;
constexpr std::size_t kLidosParaSimbolos = 24;
constexpr std::uint64_t kMaximoParaSimbolos = 65536;
constexpr std::size_t kMapasGuardados = 20;
constexpr std::chrono::seconds kValidadeDoMapa{20};

using RelogioDaMencao = std::chrono::steady_clock;

[[noreturn]] void mencoesRecusar(const char* codigo) { throw ErroDeFormato(codigo); }

// ---- waiting for an operation at most some time ----

template <typename V>
struct MencoesCorrida {
  std::optional<V> valor;
  std::exception_ptr falha;
  bool pronta = false;    // the operation ended
  bool terminou = false;  // the waiter may go on
  std::coroutine_handle<> aguardando;
  guint relogio = 0;
  guint retomada = 0;
};

template <typename V>
void mencoesRetomar(const std::shared_ptr<MencoesCorrida<V>>& c) {
  if (c->retomada || !c->aguardando) return;
  c->retomada = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        auto c = *static_cast<std::shared_ptr<MencoesCorrida<V>>*>(d);
        c->retomada = 0;
        if (auto h = std::exchange(c->aguardando, {})) h.resume();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<MencoesCorrida<V>>(c),
      [](gpointer d) { delete static_cast<std::shared_ptr<MencoesCorrida<V>>*>(d); });
}

template <typename T, typename V>
base::Tarefa<void> mencoesCorrer(std::shared_ptr<MencoesCorrida<V>> c, base::Tarefa<T> tarefa) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(tarefa);
      c->valor.emplace(true);
    } else {
      T v = co_await std::move(tarefa);
      c->valor.emplace(std::move(v));
    }
  } catch (...) {
    c->falha = std::current_exception();
  }
  c->pronta = true;
  if (c->terminou) co_return;
  c->terminou = true;
  mencoesRetomar(c);
}

template <typename V>
struct MencoesEspera {
  std::shared_ptr<MencoesCorrida<V>> c;
  std::chrono::milliseconds limite;

  bool await_ready() const noexcept { return c->terminou; }
  void await_suspend(std::coroutine_handle<> h) {
    c->aguardando = h;
    c->relogio = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::int64_t>(0, limite.count())),
        [](gpointer d) -> gboolean {
          auto c = *static_cast<std::shared_ptr<MencoesCorrida<V>>*>(d);
          c->relogio = 0;
          if (!c->terminou) {
            c->terminou = true;
            mencoesRetomar(c);
          }
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<MencoesCorrida<V>>(c),
        [](gpointer d) { delete static_cast<std::shared_ptr<MencoesCorrida<V>>*>(d); });
  }
  void await_resume() const noexcept {}
  ~MencoesEspera() {
    c->aguardando = {};
    if (c->relogio) g_source_remove(std::exchange(c->relogio, 0));
    if (c->retomada) g_source_remove(std::exchange(c->retomada, 0));
  }
};

// The operation's outcome, or ErroDeTempoDaReferencia once `limite` passed;
// an operation still running then is dropped with its frame.
template <typename T>
base::Tarefa<T> mencoesNoPrazo(base::Tarefa<T> tarefa, std::chrono::milliseconds limite) {
  using V = std::conditional_t<std::is_void_v<T>, bool, T>;
  auto c = std::make_shared<MencoesCorrida<V>>();
  base::EscopoDeTarefas escopo;
  escopo.disparar(mencoesCorrer<T, V>(c, std::move(tarefa)), "menção no prazo");
  {
    MencoesEspera<V> espera{c, limite};
    co_await espera;
  }
  if (!c->pronta) throw ErroDeTempoDaReferencia();
  if (c->falha) std::rethrow_exception(c->falha);
  if constexpr (!std::is_void_v<T>) co_return std::move(*c->valor);
}

// A mention's deadline: a duration and the stopwatch started with it.
class PrazoDaMencao {
public:
  explicit PrazoDaMencao(std::chrono::milliseconds duracao) : fim_(RelogioDaMencao::now() + duracao) {}

  // Raises ErroDeTempoDaReferencia once nothing is left.
  std::chrono::milliseconds restante() const {
    const auto r = std::chrono::duration_cast<std::chrono::milliseconds>(fim_ - RelogioDaMencao::now());
    if (r.count() <= 0) throw ErroDeTempoDaReferencia();
    return r;
  }
  bool esgotado() const { return RelogioDaMencao::now() >= fim_; }

  template <typename T>
  base::Tarefa<T> sob(base::Tarefa<T> tarefa) const {
    return mencoesNoPrazo(std::move(tarefa), restante());
  }

private:
  RelogioDaMencao::time_point fim_;
};

// ---- paths on the server ----

std::string mencoesNormalRemoto(std::string caminho) {
  while (caminho.size() > 1 && caminho.back() == '/') caminho.pop_back();
  return caminho;
}

// "." segments dropped; `rel` is publishable, so it holds no ".." nor an empty segment.
std::vector<std::string> mencoesSegmentos(const std::string& rel) {
  std::vector<std::string> r;
  std::string c = rel;
  std::replace(c.begin(), c.end(), '\\', '/');
  std::size_t i = 0;
  while (i <= c.size()) {
    const std::size_t fim = std::min(c.find('/', i), c.size());
    std::string seg = c.substr(i, fim - i);
    if (!seg.empty() && seg != ".") r.push_back(std::move(seg));
    i = fim + 1;
  }
  return r;
}

std::string mencoesJuntar(const std::string& raiz, const std::string& nome) {
  if (nome.empty()) return raiz;
  return raiz == "/" ? "/" + nome : raiz + "/" + nome;
}

// Without the server's realpath the walk refuses links instead of resolving
// them: every step from the root to the target must be a plain entry.
base::Tarefa<std::string> mencoesAlvoSemLinks(ClienteSftp& sftp, const std::string& raiz,
                                              const std::vector<std::string>& segmentos, PrazoDaMencao prazo,
                                              const char* seHouverLink) {
  std::string atual = raiz;
  for (const auto& seg : segmentos) {
    atual = mencoesJuntar(atual, seg);
    auto pedir = prazo.sob(sftp.atributosSemSeguir(atual));
    const AtributosSftp a = co_await std::move(pedir);
    if (a.link()) mencoesRecusar(seHouverLink);
  }
  co_return atual;
}

base::Tarefa<void> mencoesExigirArquivos(const std::string& caminho, PrazoDaMencao prazo) {
  auto exigir = prazo.sob(Permissoes::instance().exigir(Capacidade::arquivos, caminho));
  co_await std::move(exigir);
  if (!Permissoes::instance().dentroDaCerca(caminho)) mencoesRecusar("reference_outside_project");
}

// ---- the conversation's SSH connection ----

struct CanalDaMencao {
  std::unique_ptr<ClienteSftp> sftp;
  ~CanalDaMencao() {
    // Closing never adds a failure of its own.
    if (sftp) {
      try {
        sftp->fechar();
      } catch (...) {
      }
    }
  }
};

Terminal* mencoesTerminalDo(const Projeto& projeto, const std::string& conversaId) {
  Terminal* t = Terminais::instance().existente(conversaId);
  if (!t || !t->conectado() || !t->clienteSsh() || !t->servidor) return nullptr;
  const Servidor& s = *t->servidor;
  if (s.host != projeto.host || s.usuario != projeto.usuario || s.porta != projeto.porta) return nullptr;
  return t;
}

// A channel of its own on the terminal's connection (no new sign-in); none
// inside the companion's fence, without a matching connected terminal or a
// way to open channels.
base::Tarefa<std::unique_ptr<ClienteSftp>> mencoesAbrirSftp(const Projeto& projeto, const std::string& conversaId,
                                                            PrazoDaMencao prazo) {
  if (Permissoes::naCercaDaDazudir()) co_return nullptr;
  Terminal* t = mencoesTerminalDo(projeto, conversaId);
  const auto& abrir = CacheSftpDaConversa::instance().abrirCanal;
  if (!t || !abrir) co_return nullptr;
  ClienteSsh* cliente = t->clienteSsh();
  auto abrindo = prazo.sob(abrir(*cliente));
  std::unique_ptr<ClienteSftp> sftp = co_await std::move(abrindo);
  Terminal* depois = Terminais::instance().existente(conversaId);
  if (!sftp || !depois || depois->clienteSsh() != cliente) {
    CanalDaMencao fechar{std::move(sftp)};
    mencoesRecusar("project_disconnected");
  }
  co_return sftp;
}

// ---- remote maps kept for a while ----

struct MapaGuardado {
  RelogioDaMencao::time_point em;
  MapaDoProjeto mapa;
};

std::vector<std::pair<std::string, MapaGuardado>>& mencoesMapas() {
  static std::vector<std::pair<std::string, MapaGuardado>> m;
  return m;
}

struct EntradaDaListagem {
  std::string nome;
  std::string caminho;
  bool pasta = false;
  bool link = false;
  std::uint64_t tamanho = 0;
};

base::Tarefa<std::vector<EntradaDaListagem>> mencoesListarSftp(ClienteSftp& sftp, std::string pasta,
                                                               std::chrono::milliseconds limite) {
  const PrazoDaMencao prazo(limite);
  auto exigir = mencoesExigirArquivos(pasta, prazo);
  co_await std::move(exigir);
  auto listar = prazo.sob(sftp.listar(pasta));
  const auto nomes = co_await std::move(listar);
  std::vector<EntradaDaListagem> r;
  for (const auto& n : nomes) {
    if (r.size() >= kEntradasDaListagem) break;
    if (n.nome == "." || n.nome == "..") continue;
    EntradaDaListagem e{.nome = n.nome, .caminho = mencoesJuntar(pasta, n.nome)};
    if (n.atributos) {
      e.pasta = n.atributos->pasta();
      e.link = n.atributos->link();
      e.tamanho = n.atributos->tamanho.value_or(0);
    }
    r.push_back(std::move(e));
  }
  co_return r;
}

base::Tarefa<std::optional<MapaDoProjeto>> mencoesMapaLocal(Projeto projeto) {
  // The project index, with the symbols the menu offers; its files are
  // filtered here as every candidate of a mention is.
  try {
    auto pedido = InteligenciaProjeto::instance().mapear(projeto);
    const auto indice = co_await std::move(pedido);
    if (!indice) co_return std::nullopt;
    MapaDoProjeto mapa = *indice;
    std::erase_if(mapa.arquivos,
                  [](const ArquivoIndexado& a) { return !BuscaDeMencoes::caminhoPublicavel(a.caminho); });
    co_return mapa;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // No index (no support folder, a root that cannot be listed): the files alone.
  }
  auto andar = [raiz = projeto.caminho]() -> std::optional<MapaDoProjeto> {
    std::error_code e;
    if (!fs::is_directory(raiz, e)) return std::nullopt;
    MapaDoProjeto mapa{.raiz = raiz, .arquivos = {}};
    std::deque<std::string> fila{""};
    std::size_t examinados = 0;
    while (!fila.empty() && mapa.arquivos.size() < MencoesDoProjeto::kMaximoDeArquivos &&
           examinados < kMaximoExaminado) {
      const std::string pasta = fila.front();
      fila.pop_front();
      fs::directory_iterator it(pasta.empty() ? fs::path(raiz) : fs::path(raiz) / pasta, e);
      if (e) continue;
      for (; it != fs::directory_iterator(); it.increment(e)) {
        if (e || mapa.arquivos.size() >= MencoesDoProjeto::kMaximoDeArquivos || ++examinados >= kMaximoExaminado)
          break;
        const std::string rel =
            pasta.empty() ? it->path().filename().string() : pasta + "/" + it->path().filename().string();
        if (!BuscaDeMencoes::caminhoPublicavel(rel)) continue;
        std::error_code t;
        if (it->is_symlink(t)) continue;
        if (it->is_directory(t)) fila.push_back(rel);
        else if (it->is_regular_file(t)) mapa.arquivos.push_back({rel, {}});
      }
    }
    return mapa;
  };
  co_return co_await base::emTrabalhador(std::move(andar));
}

base::Tarefa<MapaDoProjeto> mencoesMapaSftp(ClienteSftp& sftp, std::string raiz, bool lerSimbolos,
                                            PrazoDaMencao prazo) {
  MapaDoProjeto mapa;
  mapa.raiz = raiz;
  mapa.atualizadoEm = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::deque<std::string> fila{""};
  std::size_t listadas = 0;
  std::size_t lidos = 0;
  bool cheia = false;
  while (!fila.empty() && listadas < kPastasDoMapa && mapa.arquivos.size() < kArquivosDoMapa) {
    // Only this check ends the walk with a partial map.
    if (prazo.esgotado()) break;
    const std::string relPasta = fila.front();
    fila.pop_front();
    const std::string completa = mencoesJuntar(raiz, relPasta);
    auto listar = mencoesListarSftp(sftp, completa, prazo.restante());
    const auto entradas = co_await std::move(listar);
    if (entradas.size() >= kEntradasDaListagem) cheia = true;
    for (const auto& e : entradas) {
      const std::string rel = relPasta.empty() ? e.nome : relPasta + "/" + e.nome;
      if (!BuscaDeMencoes::caminhoPublicavel(rel) || e.link) continue;
      if (e.pasta) {
        if (fila.size() < kPastasNaFila) fila.push_back(rel);
        continue;
      }
      if (mapa.arquivos.size() >= kArquivosDoMapa) break;
      ArquivoIndexado arquivo{.caminho = rel, .tamanho = static_cast<std::int64_t>(e.tamanho)};
      if (lerSimbolos && e.tamanho <= kMaximoParaSimbolos && lidos < kLidosParaSimbolos && !prazo.esgotado()) {
        ++lidos;
        try {
          auto ler = MencoesDoProjeto::lerSftpLimitado(sftp, raiz, rel, prazo.restante());
          const std::string texto = co_await std::move(ler);
          arquivo.simbolos = InteligenciaProjeto::nomesDeSimbolos(texto, rel);
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (const std::exception&) {
          // A file that cannot be read gives no symbols.
        }
      }
      mapa.arquivos.push_back(std::move(arquivo));
    }
    ++listadas;
  }
  mapa.truncado = cheia || !fila.empty() || mapa.arquivos.size() >= kArquivosDoMapa;
  co_return mapa;
}

// A LAN folder's file under its root: the other device resolves links, keeps
// to the root, bounds the size and tells a change (the reference read).
base::Tarefa<std::string> mencoesLerNaRede(ClienteDePasta& rede, std::string raiz, std::string caminho,
                                           PrazoDaMencao prazo) {
  const auto segmentos = mencoesSegmentos(caminho);
  if (segmentos.empty()) mencoesRecusar("reference_outside_project");
  raiz = mencoesNormalRemoto(raiz);
  std::string alvo = raiz;
  for (const auto& seg : segmentos) alvo = mencoesJuntar(alvo, seg);
  auto exigir = mencoesExigirArquivos(alvo, prazo);
  co_await std::move(exigir);
  OpcoesDeLeituraDaPasta opcoes;
  opcoes.maxBytes = MencoesDoProjeto::kMaximoDeBytes;
  opcoes.prazoLeitura = prazo.restante();
  opcoes.raizDaReferencia = raiz;
  ClienteDePasta::Bytes bytes;
  try {
    auto ler = rede.lerBytes(alvo, std::move(opcoes));
    bytes = co_await std::move(ler);
  } catch (const LimiteDeLeituraDaPasta&) {
    mencoesRecusar("reference_too_large");
  } catch (const PrazoDaPastaEsgotado&) {
    throw ErroDeTempoDaReferencia();
  }
  co_return base::utf8Leniente(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The LAN folder walked as the SFTP one is, through the bounded reference
// listing; no symbols are read.
base::Tarefa<MapaDoProjeto> mencoesMapaRede(ClienteDePasta& rede, std::string raiz, PrazoDaMencao prazo) {
  MapaDoProjeto mapa;
  mapa.raiz = mencoesNormalRemoto(raiz);
  mapa.atualizadoEm = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::deque<std::string> fila{""};
  std::size_t listadas = 0;
  bool cheia = false;
  while (!fila.empty() && listadas < kPastasDoMapa && mapa.arquivos.size() < kArquivosDoMapa) {
    if (prazo.esgotado()) break;
    const std::string relPasta = fila.front();
    fila.pop_front();
    auto listar = rede.listarParaReferencia(mencoesJuntar(mapa.raiz, relPasta), mapa.raiz, prazo.restante());
    const std::vector<ItemArquivo> itens = co_await std::move(listar);
    if (itens.size() >= kEntradasDaListagem) cheia = true;
    for (const auto& item : itens) {
      const std::string rel = relPasta.empty() ? item.nome : relPasta + "/" + item.nome;
      if (item.nome.empty() || item.nome.find('/') != std::string::npos || item.nome == "." || item.nome == "..")
        continue;
      if (!BuscaDeMencoes::caminhoPublicavel(rel)) continue;
      if (item.pasta) {
        if (fila.size() < kPastasNaFila) fila.push_back(rel);
        continue;
      }
      if (mapa.arquivos.size() >= kArquivosDoMapa) break;
      mapa.arquivos.push_back(ArquivoIndexado{.caminho = rel, .tamanho = item.tamanho});
    }
    ++listadas;
  }
  mapa.truncado = cheia || !fila.empty() || mapa.arquivos.size() >= kArquivosDoMapa;
  co_return mapa;
}

} // namespace

base::Tarefa<std::string> MencoesDoProjeto::lerSftpLimitado(ClienteSftp& sftp, std::string raiz, std::string caminho,
                                                             std::chrono::milliseconds limite) {
  if (!BuscaDeMencoes::caminhoPublicavel(caminho)) mencoesRecusar("reference_blocked");
  const auto segmentos = mencoesSegmentos(caminho);
  if (segmentos.empty()) mencoesRecusar("reference_outside_project");
  raiz = mencoesNormalRemoto(raiz);
  // Every remote step gets the whole limit anew, as the first one did.
  auto alvoPedido = mencoesAlvoSemLinks(sftp, raiz, segmentos, PrazoDaMencao(limite), "reference_outside_project");
  const std::string alvo = co_await std::move(alvoPedido);
  auto exigir = mencoesExigirArquivos(alvo, PrazoDaMencao(limite));
  co_await std::move(exigir);

  auto antesPedido = PrazoDaMencao(limite).sob(sftp.atributosSemSeguir(alvo));
  const AtributosSftp antes = co_await std::move(antesPedido);
  if (antes.tipo != AtributosSftp::Tipo::regular || !antes.tamanho ||
      *antes.tamanho > static_cast<std::uint64_t>(kMaximoDeBytes))
    mencoesRecusar("reference_too_large");
  // One byte over the limit tells a larger file.
  auto lerPedido = PrazoDaMencao(limite).sob(sftp.ler(alvo, static_cast<std::size_t>(kMaximoDeBytes) + 1));
  const std::vector<std::uint8_t> bytes = co_await std::move(lerPedido);
  if (bytes.size() > static_cast<std::size_t>(kMaximoDeBytes)) mencoesRecusar("reference_too_large");

  auto depoisPedido = PrazoDaMencao(limite).sob(sftp.atributosSemSeguir(alvo));
  const AtributosSftp depois = co_await std::move(depoisPedido);
  if (depois.tipo != AtributosSftp::Tipo::regular || depois.tamanho != antes.tamanho ||
      depois.modificadoEm != antes.modificadoEm || bytes.size() != *antes.tamanho)
    mencoesRecusar("reference_changed");
  // A link put in place meanwhile would have sent the read elsewhere.
  auto denovo = mencoesAlvoSemLinks(sftp, raiz, segmentos, PrazoDaMencao(limite), "reference_changed");
  co_await std::move(denovo);
  co_return base::utf8Leniente(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

base::Tarefa<std::string> MencoesDoProjeto::ler(Projeto projeto, std::string conversaId, std::string caminho,
                                                std::chrono::milliseconds limite) {
  if (!BuscaDeMencoes::caminhoPublicavel(caminho)) mencoesRecusar("reference_blocked");
  if (projeto.onde == OndeMora::local) {
    auto abrir = LeitorLocalDeReferencias::abrir(projeto.caminho);
    auto leitor = co_await std::move(abrir);
    auto ler = leitor.ler(caminho);
    co_return co_await std::move(ler);
  }
  const PrazoDaMencao prazo(limite);
  if (projeto.onde == OndeMora::rede) {
    const std::shared_ptr<ClienteDePasta> rede = PastasEmRede::instance().de(&projeto);
    if (!rede) mencoesRecusar("project_disconnected");
    auto ler = mencoesLerNaRede(*rede, projeto.caminho, caminho, prazo);
    co_return co_await std::move(ler);
  }
  if (projeto.onde != OndeMora::ssh) mencoesRecusar("project_disconnected");
  auto abrir = mencoesAbrirSftp(projeto, conversaId, prazo);
  std::unique_ptr<ClienteSftp> aberto = co_await std::move(abrir);
  CanalDaMencao canal;
  canal.sftp = std::move(aberto);
  if (!canal.sftp) mencoesRecusar("project_disconnected");
  auto ler = lerSftpLimitado(*canal.sftp, projeto.caminho, caminho, prazo.restante());
  co_return co_await std::move(ler);
}

base::Tarefa<std::optional<MapaDoProjeto>> MencoesDoProjeto::mapear(Projeto projeto, std::string conversaId,
                                                                   bool lerSimbolos, std::chrono::milliseconds prazo) {
  if (projeto.caminho.empty()) co_return std::nullopt;
  if (projeto.onde == OndeMora::local) co_return co_await mencoesMapaLocal(std::move(projeto));
  if (projeto.onde == OndeMora::rede) {
    const std::shared_ptr<ClienteDePasta> rede = PastasEmRede::instance().de(&projeto);
    if (!rede) co_return std::nullopt;
    try {
      auto andar = mencoesMapaRede(*rede, projeto.caminho, PrazoDaMencao(prazo));
      MapaDoProjeto mapa = co_await std::move(andar);
      co_return mapa;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      co_return std::nullopt; // the other device did not answer the walk
    }
  }
  if (projeto.onde != OndeMora::ssh) co_return std::nullopt;

  const std::string chave =
      conversaId + ":" + projeto.identidadeNoCatalogo() + ":" + (lerSimbolos ? "true" : "false");
  auto& guardados = mencoesMapas();
  for (const auto& [k, g] : guardados)
    if (k == chave && RelogioDaMencao::now() - g.em < kValidadeDoMapa) co_return g.mapa;

  const PrazoDaMencao limite(prazo);
  auto abrir = mencoesAbrirSftp(projeto, conversaId, limite);
  CanalDaMencao canal;
  try {
    std::unique_ptr<ClienteSftp> aberto = co_await std::move(abrir);
    canal.sftp = std::move(aberto);
  } catch (const ErroDeFormato&) {
    co_return std::nullopt; // the connection changed while opening: unreachable
  }
  if (!canal.sftp) co_return std::nullopt;
  auto andar = mencoesMapaSftp(*canal.sftp, mencoesNormalRemoto(projeto.caminho), lerSimbolos, limite);
  MapaDoProjeto mapa = co_await std::move(andar);

  std::erase_if(guardados, [&](const auto& par) { return par.first == chave; });
  if (guardados.size() >= kMapasGuardados) guardados.erase(guardados.begin());
  guardados.push_back({chave, MapaGuardado{RelogioDaMencao::now(), mapa}});
  co_return mapa;
}

void MencoesDoProjeto::_esquecerMapas() { mencoesMapas().clear(); }

} // namespace zerezi
