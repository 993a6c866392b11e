#include "ui/navegador_painel/motor_webkit.hpp"

#include <dlfcn.h>
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/biblioteca_dinamica.hpp"
#include "core/ferramentas/navegacao/cerca_do_navegador.hpp"
#include "core/ferramentas/navegacao/rele_do_navegador.hpp"
#include "navegador_embutido/entrada_navegador.h"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/navegador_painel/baixas_do_navegador.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace {

constexpr const char* kPluginDoNavegador = "libzerezi_navegador_embutido.so";

struct EntradasDoNavegador {
  ZereziNavegadorPreparar preparar = nullptr;
  ZereziNavegadorCriar criar = nullptr;
  ZereziNavegadorSoltar soltar = nullptr;
  ZereziNavegadorCarregar carregar = nullptr;
  ZereziNavegadorMover mover = nullptr;
  ZereziNavegadorPodeMover podeMover = nullptr;
  ZereziNavegadorTexto texto = nullptr;
  ZereziNavegadorDecidir decidir = nullptr;
  ZereziNavegadorSalvar salvar = nullptr;
};

// Opened once per process, never closed: its views live on.
const EntradasDoNavegador* entradasDoNavegador() {
  static const std::optional<EntradasDoNavegador> e = []() -> std::optional<EntradasDoNavegador> {
    const auto pasta = base::pastaDaBibliotecaDe(reinterpret_cast<const void*>(&entradasDoNavegador));
    if (!pasta) return std::nullopt;
    const std::string caminho = *pasta + "/" + kPluginDoNavegador;
    void* b = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!b) {
      g_message("browser plug-in not loaded: %s", dlerror());
      return std::nullopt;
    }
    auto versao = reinterpret_cast<ZereziNavegadorVersao>(dlsym(b, "zerezi_navegador_versao"));
    if (!versao || versao() != ZEREZI_NAVEGADOR_VERSAO) return std::nullopt;
    EntradasDoNavegador r;
    r.preparar = reinterpret_cast<ZereziNavegadorPreparar>(dlsym(b, "zerezi_navegador_preparar"));
    r.criar = reinterpret_cast<ZereziNavegadorCriar>(dlsym(b, "zerezi_navegador_criar"));
    r.soltar = reinterpret_cast<ZereziNavegadorSoltar>(dlsym(b, "zerezi_navegador_soltar"));
    r.carregar = reinterpret_cast<ZereziNavegadorCarregar>(dlsym(b, "zerezi_navegador_carregar"));
    r.mover = reinterpret_cast<ZereziNavegadorMover>(dlsym(b, "zerezi_navegador_mover"));
    r.podeMover = reinterpret_cast<ZereziNavegadorPodeMover>(dlsym(b, "zerezi_navegador_pode_mover"));
    r.texto = reinterpret_cast<ZereziNavegadorTexto>(dlsym(b, "zerezi_navegador_texto"));
    r.decidir = reinterpret_cast<ZereziNavegadorDecidir>(dlsym(b, "zerezi_navegador_decidir"));
    r.salvar = reinterpret_cast<ZereziNavegadorSalvar>(dlsym(b, "zerezi_navegador_salvar"));
    if (!r.preparar || !r.criar || !r.soltar || !r.carregar || !r.mover || !r.podeMover || !r.texto || !r.decidir || !r.salvar)
      return std::nullopt;
    // Without the relay or the pages' fence no page opens at all.
    const auto rele = ReleDoNavegador::endereco();
    if (!rele || !r.preparar(rele->c_str())) return std::nullopt;
    return r;
  }();
  return e ? &*e : nullptr;
}

// A page read in flight: answered once, by the page or by the time limit.
struct LeituraDaPagina {
  base::Cancelamento sinal;
  std::optional<std::string> texto;
};

// The person's words for a refused address.
const char* textoDaRecusa(RecusaDoNavegador r) {
  switch (r) {
  case RecusaDoNavegador::esquema: return t("O navegador embutido só abre endereços https (ou http).");
  case RecusaDoNavegador::ipDireto: return t("O navegador embutido não abre endereços de IP direto, só nomes de site.");
  case RecusaDoNavegador::redeInterna:
    return t("Por segurança, o navegador embutido não abre endereços deste computador nem da rede local.");
  case RecusaDoNavegador::semNome: return t("Não encontrei este site. Confira o endereço.");
  case RecusaDoNavegador::invalido:
  case RecusaDoNavegador::nenhuma: break;
  }
  return t("Este endereço não é válido.");
}

// A navigation is answered once, whatever happens to the task that judges it:
// one never answered is refused.
class RespostaDaNavegacao {
public:
  explicit RespostaDaNavegacao(ZereziNavegacao* n) : n_(n) {}
  ~RespostaDaNavegacao() { dar(false); }
  RespostaDaNavegacao(const RespostaDaNavegacao&) = delete;
  RespostaDaNavegacao& operator=(const RespostaDaNavegacao&) = delete;
  void dar(bool admitir) {
    if (n_) entradasDoNavegador()->decidir(std::exchange(n_, nullptr), admitir ? 1 : 0);
  }

private:
  ZereziNavegacao* n_;
};

// The same for a download: one never given a place is cancelled.
class DestinoDaBaixa {
public:
  explicit DestinoDaBaixa(ZereziBaixa* b) : b_(b) {}
  ~DestinoDaBaixa() { dar(nullptr); }
  DestinoDaBaixa(const DestinoDaBaixa&) = delete;
  DestinoDaBaixa& operator=(const DestinoDaBaixa&) = delete;
  void dar(const char* caminho) {
    if (b_) entradasDoNavegador()->salvar(std::exchange(b_, nullptr), caminho);
  }

private:
  ZereziBaixa* b_;
};

void avisarDoNavegador(const std::shared_ptr<gtk::WidgetVivo>& vista, std::string texto) {
  AvisoNoTopo aviso{.texto = std::move(texto), .duracao = std::chrono::seconds(5)};
  if (vista->naTela()) avisarNoTopo(vista->widget(), std::move(aviso));
  else avisarNoTopo(std::move(aviso));
}

std::string siteDe(const std::string& uri) {
  GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  std::string host = u && g_uri_get_host(u) ? g_uri_get_host(u) : uri;
  if (u) g_uri_unref(u);
  return host;
}

base::Tarefa<void> cercarNavegacao(std::weak_ptr<SessaoDeNavegador> sessao, std::uint64_t abaId, std::string destino,
                                   std::string origem, ZereziNavegacao* navegacao) {
  RespostaDaNavegacao resposta(navegacao);
  auto avaliar = CercaDoNavegador::avaliar(destino, std::move(origem));
  const RecusaDoNavegador recusa = co_await std::move(avaliar);
  resposta.dar(recusa == RecusaDoNavegador::nenhuma);
  if (recusa == RecusaDoNavegador::nenhuma) co_return;
  auto s = sessao.lock();
  AbaDeNavegador* aba = s ? s->aba(abaId) : nullptr;
  if (!aba) co_return;
  // The page area says why, and the address bar shows what was refused.
  aba->url = destino;
  aba->campoEndereco = destino;
  aba->erro = textoDaRecusa(recusa);
  aba->carregando = false;
  s->notifyListeners();
}

base::Tarefa<void> perguntarDownload(std::shared_ptr<gtk::WidgetVivo> vista, std::string nome, std::string uri,
                                     ZereziBaixa* baixa) {
  DestinoDaBaixa destino(baixa);
  // What a page downloads passes the same fence as what it opens.
  auto avaliar = CercaDoNavegador::avaliar(uri, "");
  if (const RecusaDoNavegador recusa = co_await std::move(avaliar); recusa != RecusaDoNavegador::nenhuma) {
    avisarDoNavegador(vista, textoDaRecusa(recusa));
    co_return;
  }
  const std::string pasta = pastaDosDownloads();
  auto perguntar = perguntaDoDownload()(vista->widget(), nome, siteDe(uri), pasta);
  if (!co_await std::move(perguntar)) co_return;
  std::error_code e;
  std::filesystem::create_directories(pasta, e);
  destino.dar(destinoDoDownload(pasta, nome).c_str());
}

} // namespace

struct MotorWebKit::Eventos {
  static AbaDeNavegador* aba(void* d, std::shared_ptr<SessaoDeNavegador>& sessao) {
    auto* m = static_cast<MotorWebKit*>(d);
    sessao = m->sessao_.lock();
    return sessao ? sessao->aba(m->abaId_) : nullptr;
  }
  static void titulo(void* d, const char* t) {
    std::shared_ptr<SessaoDeNavegador> s;
    if (AbaDeNavegador* a = aba(d, s); a && t && *t) {
      a->titulo = t;
      s->notifyListeners();
    }
  }
  static void endereco(void* d, const char* u) {
    std::shared_ptr<SessaoDeNavegador> s;
    // A failed load empties the view's address, and a refused one leaves the
    // view on the page it held: while the tab shows its message instead, it
    // keeps the address asked for.
    if (AbaDeNavegador* a = aba(d, s); a && u && *u && !a->erro) {
      a->url = u;
      a->campoEndereco = u;
      s->notifyListeners();
    }
  }
  static void carregando(void* d, int sim) {
    std::shared_ptr<SessaoDeNavegador> s;
    if (AbaDeNavegador* a = aba(d, s)) {
      a->carregando = sim != 0;
      s->notifyListeners();
    }
  }
  static void navegar(void* d, const char* destino, const char* origem, ZereziNavegacao* navegacao) {
    auto* m = static_cast<MotorWebKit*>(d);
    base::disparar(cercarNavegacao(m->sessao_, m->abaId_, destino, origem, navegacao), "cercar uma navegação");
  }
  static void baixar(void* d, const char* nome, const char* uri, ZereziBaixa* baixa) {
    auto* m = static_cast<MotorWebKit*>(d);
    base::disparar(perguntarDownload(std::make_shared<gtk::WidgetVivo>(m->vista_), nome, uri, baixa),
                   "perguntar por um download");
  }
  static void baixou(void* d, const char* caminho, const char* erro) {
    auto vista = std::make_shared<gtk::WidgetVivo>(static_cast<MotorWebKit*>(d)->vista_);
    const std::string detalhe = erro && *erro ? " " + std::string(erro) : "";
    if (caminho) avisarDoNavegador(vista, std::string(t("Arquivo salvo em")) + " " + caminho);
    else avisarDoNavegador(vista, std::string(t("O download não terminou.")) + detalhe);
  }
  static void falhou(void* d, const char* mensagem) {
    std::shared_ptr<SessaoDeNavegador> s;
    if (AbaDeNavegador* a = aba(d, s)) {
      a->erro = mensagem ? mensagem : "";
      a->carregando = false;
      s->notifyListeners();
    }
  }
};

MotorWebKit::MotorWebKit(std::weak_ptr<SessaoDeNavegador> sessao, std::uint64_t abaId)
    : sessao_(std::move(sessao)), abaId_(abaId) {}

std::shared_ptr<MotorWebKit> MotorWebKit::criar(std::weak_ptr<SessaoDeNavegador> sessao, std::uint64_t abaId) {
  const EntradasDoNavegador* e = entradasDoNavegador();
  if (!e) return nullptr;
  std::shared_ptr<MotorWebKit> m(new MotorWebKit(std::move(sessao), abaId));
  static const ZereziEventosDoNavegador kEventos = {&Eventos::titulo,   &Eventos::endereco, &Eventos::carregando,
                                                    &Eventos::falhou,   &Eventos::navegar,  &Eventos::baixar,
                                                    &Eventos::baixou};
  m->vista_ = e->criar(&kEventos, m.get());
  if (!m->vista_) return nullptr;
  return m;
}

MotorWebKit::~MotorWebKit() {
  if (vista_) entradasDoNavegador()->soltar(vista_);
}

void MotorWebKit::carregar(const std::string& url) { entradasDoNavegador()->carregar(vista_, url.c_str()); }

void MotorWebKit::mover(int passo) { entradasDoNavegador()->mover(vista_, passo); }

bool MotorWebKit::podeMover(int passo) const { return entradasDoNavegador()->podeMover(vista_, passo) != 0; }

base::Tarefa<std::optional<std::string>> MotorWebKit::conteudo() {
  auto leitura = std::make_shared<LeituraDaPagina>();
  // The answer may come after this task is gone: it owns a share of its own.
  entradasDoNavegador()->texto(
      vista_,
      +[](void* d, const char* texto) {
        auto* l = static_cast<std::shared_ptr<LeituraDaPagina>*>(d);
        if (texto) (*l)->texto = texto;
        (*l)->sinal.cancelar();
        delete l;
      },
      new std::shared_ptr<LeituraDaPagina>(leitura));
  auto espera = base::esperar(std::chrono::seconds(10), leitura->sinal);
  try {
    co_await espera;
  } catch (const base::TarefaCancelada&) {
    // The page answered.
  }
  co_return leitura->texto;
}

} // namespace zerezi
