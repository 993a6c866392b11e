#include "app/estado/familias/sincronia_de_conversas.hpp"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <libsoup/soup.h>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/sincronizacao/conversas/falha_de_sync.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kLote = 6;
constexpr int kPaginaDaLista = 50;

// A task started now whose result is taken later; its failure waits, held,
// until then.
template <typename T>
class Antecipada {
public:
  Antecipada(base::EscopoDeTarefas& escopo, base::Tarefa<T> tarefa) : e_(std::make_shared<Estado>()) {
    escopo.disparar(correr(e_, std::move(tarefa)), "[sync] pedido antecipado");
  }

  // Awaited once.
  auto resultado() { return Espera{e_}; }

private:
  struct Estado {
    std::optional<T> valor;
    std::exception_ptr falha;
    bool pronto = false;
    std::coroutine_handle<> esperando;
  };

  static base::Tarefa<void> correr(std::shared_ptr<Estado> e, base::Tarefa<T> tarefa) {
    try {
      T v = co_await std::move(tarefa);
      e->valor.emplace(std::move(v));
    } catch (...) {
      e->falha = std::current_exception();
    }
    e->pronto = true;
    if (auto h = std::exchange(e->esperando, {})) h.resume();
  }

  struct Espera {
    std::shared_ptr<Estado> e;
    Espera(std::shared_ptr<Estado> estado) : e(std::move(estado)) {}
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
    // A waiter destroyed while suspended is never resumed.
    ~Espera() {
      if (e) e->esperando = {};
    }
    bool await_ready() const noexcept { return e->pronto; }
    void await_suspend(std::coroutine_handle<> h) noexcept { e->esperando = h; }
    T await_resume() {
      if (e->falha) std::rethrow_exception(e->falha);
      return std::move(*e->valor);
    }
  };

  std::shared_ptr<Estado> e_;
};

// What one download gave: the conversation, a 404, or another failure.
struct Baixada {
  std::string id;
  std::optional<ZuConversation> conversa;
  bool ausente = false;
  std::exception_ptr falha;
};

base::Tarefa<Baixada> baixar(ZiVidu cliente, std::string id) {
  Baixada b{id};
  try {
    auto pedido = cliente.get(id);
    ZuConversation c = co_await std::move(pedido);
    b.conversa.emplace(std::move(c));
  } catch (const LlmException& e) {
    if (e.status() && *e.status() == 404) {
      b.ausente = true;
    } else {
      b.falha = std::current_exception();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    b.falha = std::current_exception();
  }
  co_return b;
}

// The ids of one batch fetched together; the results in the batch's order.
base::Tarefa<std::vector<Baixada>> baixarLote(base::EscopoDeTarefas& escopo, ZiVidu cliente,
                                              std::vector<std::string> ids) {
  std::vector<Antecipada<Baixada>> pedidos;
  pedidos.reserve(ids.size());
  for (auto& id : ids) pedidos.emplace_back(escopo, baixar(cliente, std::move(id)));
  std::vector<Baixada> r;
  r.reserve(pedidos.size());
  for (auto& p : pedidos) {
    Baixada b = co_await p.resultado();
    r.push_back(std::move(b));
  }
  co_return r;
}

std::string hostDe(const std::string& endereco) {
  GUri* uri = g_uri_parse(base::aparar(endereco).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return endereco;
  std::string h = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return h;
}

} // namespace

int paginasParaSincronizarConta(std::int64_t conversas) {
  if (conversas <= 0) return 2;
  const std::int64_t paginas = conversas / kPaginaDaLista + (conversas % kPaginaDaLista != 0);
  return static_cast<int>(std::clamp<std::int64_t>(paginas, 1, 100));
}

bool paginaAlcancouUltimoSync(const std::vector<ZuConversation>& pagina, std::int64_t ultimoSync) {
  if (ultimoSync <= 0 || pagina.empty()) return false;
  return ultimoSync / 1000 >= pagina.back().updatedAt;
}

std::vector<std::string> idsDeProjetosAusentes(const std::vector<Conversation>& locais,
                                               const std::map<std::string, std::string>& pastaPorConversa) {
  std::set<std::string> conhecidos;
  for (const auto& c : locais) {
    conhecidos.insert(c.id());
    if (c.remoteId && !c.remoteId->empty()) conhecidos.insert(*c.remoteId);
  }
  std::vector<std::string> r;
  for (const auto& [chave, pasta] : pastaPorConversa) {
    if (!pasta.empty() && !conhecidos.contains(chave)) r.push_back(chave);
  }
  return r;
}

std::int64_t idDoAvisoDaConversa(const std::string& idRemoto) {
  // FNV-1a: the same id gives the same notice on every run and build.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : idRemoto) {
    h ^= c;
    h *= 16777619u;
  }
  return 5000 + static_cast<std::int64_t>(h % 4000);
}

// What one run carries from step to step.
struct SincroniaDeConversas::Rodada {
  std::optional<ProviderProfile> provedor;
  // One client for every request of the run, closed with it.
  transporte::ClienteHttp sessao;
  std::optional<ZiVidu> cliente;
  int paginas = 1;
  std::int64_t ultimoSync = 0;
  int contagem = 0;
  // Downloads and page-loop writes that failed: either keeps `last_sync` where it was.
  int falhas = 0;
};

SincroniaDeConversas::~SincroniaDeConversas() {
  if (fonteDaNovaSync_) {
    if (!g_source_is_destroyed(fonteDaNovaSync_)) g_source_destroy(fonteDaNovaSync_);
    g_source_unref(fonteDaNovaSync_);
  }
}

base::Tarefa<int> SincroniaDeConversas::sincronizar(int paginas) {
  auto& s = app();
  if (s.sincronizando) co_return 0;
  const ProviderProfile* p = s.syncProvider();
  if (!p) {
    s.erroDeSync = "Nenhum provedor com sincronização ativa.";
    s.notifyListeners();
    co_return 0;
  }
  s.sincronizando = true;
  s.erroDeSync.reset();
  conversasBaixadas = 0;
  paginasConferidas = 0;
  paginasDaSync = std::max(paginas, 1);
  s.notifyListeners();

  Rodada r;
  // A copy: the provider list may change while the run waits.
  r.provedor.emplace(*p);
  r.paginas = paginasDaSync;
  std::exception_ptr falha;
  try {
    auto corpo = _rodar(r);
    co_await std::move(corpo);
  } catch (const base::TarefaCancelada&) {
    s.sincronizando = false;
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    try {
      _falhou(r, falha);
    } catch (const std::exception& e) {
      g_message("[sync] falha ao tratar a falha: %s", e.what());
    }
  }
  s.sincronizando = false;
  s.notifyListeners();
  co_return r.contagem;
}

base::Tarefa<void> SincroniaDeConversas::_rodar(Rodada& r) {
  auto& s = app();
  r.ultimoSync = s.store.lastSync();
  auto leitura = s.keyOf(r.provedor->id());
  std::string chave = co_await std::move(leitura);
  r.cliente.emplace(r.provedor->baseUrl, chave, limiteDosPedidos, r.sessao.sessao());

  // The first page travels while the workspace syncs.
  Antecipada<ZuPage> primeira(escopo_, r.cliente->list());
  auto espaco = s.sincronizarEspaco();
  co_await std::move(espaco);
  ZuPage pagina = co_await primeira.resultado();
  for (const auto& apagada : pagina.deleted) {
    auto exclusao = s.aplicarExclusaoRemota(apagada);
    co_await std::move(exclusao);
  }

  auto projetos = _baixarDosProjetos(r);
  co_await std::move(projetos);

  for (int k = 0; k < r.paginas; ++k) {
    if (k > 0) {
      auto proxima = r.cliente->list(*pagina.nextCursor);
      pagina = co_await std::move(proxima);
    }
    for (const auto& apagada : pagina.deleted) {
      auto exclusao = s.aplicarExclusaoRemota(apagada);
      co_await std::move(exclusao);
    }

    struct Item {
      std::optional<Conversation> local;
      std::string id;
    };
    std::vector<Item> trabalho;
    for (const auto& remota : pagina.conversations) {
      auto desmarcar = s._desmarcarRemotaAusente(remota.id);
      co_await std::move(desmarcar);
      if (remota.messageCount == 0) continue;
      if (s._conversaRemotaFoiApagada(remota)) continue;
      if (conversa_da_conta::ehConversaDeDazudir(remota.clientId) &&
          DazudirsEstado::instance().legadoJaJuntado(remota.clientId, remota.revision)) {
        continue;
      }
      auto busca = s._localDaRemota(remota);
      std::optional<Conversation> local = co_await std::move(busca);
      if (local && !local->sincroniza) continue;
      if (local && local->remoteId == remota.id && local->revision >= remota.revision) {
        if (!local->zu && s.conta && s.conta->zuMode && remota.clientId.empty()) {
          local->zu = true;
          auto gravar = s.db.upsertConversation(*local);
          co_await std::move(gravar);
          if (s.current && s.current->id() == local->id()) s.current->zu = true;
        }
        continue;
      }
      trabalho.push_back({std::move(local), remota.id});
    }

    for (std::size_t i = 0; i < trabalho.size(); i += kLote) {
      std::vector<std::string> ids;
      for (std::size_t j = i; j < std::min(i + kLote, trabalho.size()); ++j) ids.push_back(trabalho[j].id);
      auto lote = baixarLote(escopo_, *r.cliente, std::move(ids));
      std::vector<Baixada> baixadas = co_await std::move(lote);
      for (std::size_t j = 0; j < baixadas.size(); ++j) {
        Baixada& b = baixadas[j];
        if (b.ausente) {
          auto marcar = s._marcarRemotaAusente(b.id);
          co_await std::move(marcar);
          continue;
        }
        if (b.falha) {
          ++r.falhas;
          g_message("[sync] nao baixei %s: %s", b.id.c_str(), textoDaFalha(b.falha).c_str());
          continue;
        }
        const bool nova = !trabalho[i + j].local && b.conversa->clientId.empty();
        std::exception_ptr naoGravou;
        try {
          auto escrita = s.aplicarConversaDaConta(&*r.provedor, *b.conversa);
          co_await std::move(escrita);
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (...) {
          naoGravou = std::current_exception();
        }
        if (naoGravou) {
          // Not written means not current here: the next run must fetch it again.
          ++r.falhas;
          g_message("[sync] nao gravei %s: %s", b.id.c_str(), textoDaFalha(naoGravou).c_str());
          continue;
        }
        ++r.contagem;
        if (nova && !s.emPrimeiroPlano) _avisarConversaNova(*b.conversa);
      }
      conversasBaixadas = r.contagem;
      s.notifyListeners();
      auto lista = s.refreshConversations();
      co_await std::move(lista);
    }

    paginasConferidas = k + 1;
    s.notifyListeners();
    if (paginaAlcancouUltimoSync(pagina.conversations, r.ultimoSync) || !pagina.hasMore || !pagina.nextCursor) break;
  }

  try {
    auto duplicadas = s.conferirDuplicadas(*r.cliente);
    co_await std::move(duplicadas);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_message("[sync] guarda das duplicadas falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }

  if (r.falhas > 0) {
    s.erroDeSync = t("Algumas conversas não responderam e serão tentadas de novo.");
    _agendarNovaSync();
  } else {
    auto gravar = s.store.setLastSync(AppState::nowMs());
    co_await std::move(gravar);
    _syncDeuCerto();
  }

  auto lista = s.refreshConversations();
  co_await std::move(lista);
  if (s.current) {
    auto reabrir = s.openConversation(s.current->id(), OpcoesDeAbertura{.notify = false});
    co_await std::move(reabrir);
  }
}

base::Tarefa<void> SincroniaDeConversas::_baixarDosProjetos(Rodada& r) {
  auto& s = app();
  auto leitura = s.conversasParaSincronizarEspaco();
  std::vector<Conversation> locais = co_await std::move(leitura);
  std::vector<std::string> ids;
  for (auto& id : idsDeProjetosAusentes(locais, s.projetosDoEspaco)) {
    if (s._idRemotoFoiApagado(id) || s.remotaAusenteNoServidor(id)) continue;
    ids.push_back(std::move(id));
  }
  for (std::size_t i = 0; i < ids.size(); i += kLote) {
    std::vector<std::string> lote(ids.begin() + static_cast<std::ptrdiff_t>(i),
                                  ids.begin() + static_cast<std::ptrdiff_t>(std::min(i + kLote, ids.size())));
    auto pedidos = baixarLote(escopo_, *r.cliente, std::move(lote));
    std::vector<Baixada> baixadas = co_await std::move(pedidos);
    for (Baixada& b : baixadas) {
      if (b.ausente) {
        auto marcar = s._marcarRemotaAusente(b.id);
        co_await std::move(marcar);
        continue;
      }
      if (b.falha) {
        ++r.falhas;
        g_message("[sync] nao baixei projeto %s: %s", b.id.c_str(), textoDaFalha(b.falha).c_str());
        continue;
      }
      if (b.conversa->messages.empty()) continue;
      // A failure here ends the run.
      auto escrita = s.aplicarConversaDaConta(&*r.provedor, std::move(*b.conversa));
      co_await std::move(escrita);
      ++r.contagem;
    }
    conversasBaixadas = r.contagem;
    s.notifyListeners();
    auto lista = s.refreshConversations();
    co_await std::move(lista);
  }
}

void SincroniaDeConversas::_falhou(Rodada& r, std::exception_ptr falha) {
  auto& s = app();
  g_message("[sync] falhou (%s): %s", hostDe(r.provedor->baseUrl).c_str(), textoDaFalha(falha).c_str());
  s.erroDeSync = textoDaFalhaDeSync(falha);
  if (falhaDeRede(falha)) s.marcarFalhaDeRede();
  _agendarNovaSync();
}

void SincroniaDeConversas::_avisarConversaNova(const ZuConversation& conversa) {
  std::string texto = conversa.messages.empty() ? t("Chegou uma conversa nova na sua conta.")
                                                : base::aparar(conversa.messages.back().content);
  if (texto.empty()) return;
  std::string titulo = base::aparar(conversa.title);
  if (titulo.empty()) titulo = t("Nova conversa da ZU");
  escopo_.disparar(Notificacoes::instance().avisar(std::move(titulo), std::move(texto),
                                                   idDoAvisoDaConversa(conversa.id)),
                   "[sync] aviso de conversa nova");
}

void SincroniaDeConversas::_cancelarNovaSync() {
  auto& s = app();
  if (fonteDaNovaSync_) {
    if (!g_source_is_destroyed(fonteDaNovaSync_)) g_source_destroy(fonteDaNovaSync_);
    g_source_unref(fonteDaNovaSync_);
    fonteDaNovaSync_ = nullptr;
  } else if (s._timerDaNovaSync) {
    g_source_remove(s._timerDaNovaSync);
  }
  s._timerDaNovaSync = 0;
}

void SincroniaDeConversas::_agendarNovaSync() {
  auto& s = app();
  _cancelarNovaSync();
  const ProviderProfile* p = s.syncProvider();
  if (!p) return;
  const int indice = std::clamp(s._tentativasDeSync, 0, static_cast<int>(esperasDaNovaSync.size()) - 1);
  ++s._tentativasDeSync;
  _esperaDaNovaSync = esperasDaNovaSync[static_cast<std::size_t>(indice)];
  provedorDaNovaSync_ = p->id();
  fonteDaNovaSync_ = g_timeout_source_new(static_cast<guint>(_esperaDaNovaSync.count()));
  g_source_set_callback(fonteDaNovaSync_, &SincroniaDeConversas::_aoVencerNovaSync, this, nullptr);
  s._timerDaNovaSync = g_source_attach(fonteDaNovaSync_, g_main_context_default());
}

gboolean SincroniaDeConversas::_aoVencerNovaSync(gpointer dado) {
  auto* self = static_cast<SincroniaDeConversas*>(dado);
  auto& s = self->app();
  g_source_unref(self->fonteDaNovaSync_);
  self->fonteDaNovaSync_ = nullptr;
  s._timerDaNovaSync = 0;
  const ProviderProfile* p = s.syncProvider();
  if (p && p->id() == self->provedorDaNovaSync_ && !s.sincronizando) self->_dispararSync(2);
  return G_SOURCE_REMOVE;
}

void SincroniaDeConversas::_syncDeuCerto() {
  auto& s = app();
  _cancelarNovaSync();
  s._tentativasDeSync = 0;
  s.erroDeSync.reset();
  s.marcarRedeOk();
}

void SincroniaDeConversas::tentarSyncPendenteAoVoltar() {
  auto& s = app();
  if (!s.erroDeSync || s.sincronizando || !s.syncProvider()) return;
  _cancelarNovaSync();
  _dispararSync(2);
}

void SincroniaDeConversas::_dispararSync(int paginas) {
  escopo_.disparar(sincronizar(paginas), "[sync] sincronizar");
}

} // namespace zerezi
