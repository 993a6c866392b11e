#include "ui/navegador_painel/motor_webkit.hpp"

#include <dlfcn.h>
#include <glib.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/biblioteca_dinamica.hpp"
#include "navegador_embutido/entrada_navegador.h"

namespace zerezi {
namespace {

constexpr const char* kPluginDoNavegador = "libzerezi_navegador_embutido.so";

struct EntradasDoNavegador {
  ZereziNavegadorCriar criar = nullptr;
  ZereziNavegadorSoltar soltar = nullptr;
  ZereziNavegadorCarregar carregar = nullptr;
  ZereziNavegadorMover mover = nullptr;
  ZereziNavegadorPodeMover podeMover = nullptr;
  ZereziNavegadorTexto texto = nullptr;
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
    r.criar = reinterpret_cast<ZereziNavegadorCriar>(dlsym(b, "zerezi_navegador_criar"));
    r.soltar = reinterpret_cast<ZereziNavegadorSoltar>(dlsym(b, "zerezi_navegador_soltar"));
    r.carregar = reinterpret_cast<ZereziNavegadorCarregar>(dlsym(b, "zerezi_navegador_carregar"));
    r.mover = reinterpret_cast<ZereziNavegadorMover>(dlsym(b, "zerezi_navegador_mover"));
    r.podeMover = reinterpret_cast<ZereziNavegadorPodeMover>(dlsym(b, "zerezi_navegador_pode_mover"));
    r.texto = reinterpret_cast<ZereziNavegadorTexto>(dlsym(b, "zerezi_navegador_texto"));
    if (!r.criar || !r.soltar || !r.carregar || !r.mover || !r.podeMover || !r.texto) return std::nullopt;
    return r;
  }();
  return e ? &*e : nullptr;
}

// A page read in flight: answered once, by the page or by the time limit.
struct LeituraDaPagina {
  base::Cancelamento sinal;
  std::optional<std::string> texto;
};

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
    // A failed load empties the view's address; the tab keeps the one asked for.
    if (AbaDeNavegador* a = aba(d, s); a && u && *u) {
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
  static const ZereziEventosDoNavegador kEventos = {&Eventos::titulo, &Eventos::endereco, &Eventos::carregando,
                                                    &Eventos::falhou};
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
