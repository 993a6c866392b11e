#include "app/janela/gerenciador_de_janelas.hpp"

#include <glib.h>

#include <coroutine>
#include <memory>
#include <utility>
#include <stdexcept>

#include "app/estado/nucleo/processo.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"

namespace zerezi {

namespace {

struct Canais {
  std::unique_ptr<motor::CanalDeMetodo> janela;
  std::unique_ptr<motor::CanalDeMetodo> telas;
  base::Ouvivel::Id proximo = 1;
  std::vector<std::pair<base::Ouvivel::Id, std::shared_ptr<std::function<void(EventoDaJanela)>>>> ouvintes;
};

Canais& canais() {
  static Canais c;
  return c;
}

std::optional<EventoDaJanela> eventoDe(const std::string& nome) {
  static const std::pair<const char*, EventoDaJanela> tabela[] = {
      {"maximizou", EventoDaJanela::maximizou},   {"restaurou", EventoDaJanela::restaurou},
      {"moveu", EventoDaJanela::moveu},           {"redimensionou", EventoDaJanela::redimensionou},
      {"pedidoDeFechar", EventoDaJanela::pedidoDeFechar}, {"focou", EventoDaJanela::focou},
      {"desfocou", EventoDaJanela::desfocou},     {"minimizou", EventoDaJanela::minimizou},
  };
  for (const auto& [n, e] : tabela) {
    if (nome == n) return e;
  }
  return std::nullopt;
}

void avisarOuvintes(EventoDaJanela e) {
  // A listener may add or remove listeners while it runs.
  auto copia = canais().ouvintes;
  for (auto& [id, f] : copia) {
    bool ainda = false;
    for (auto& [i, _] : canais().ouvintes) ainda = ainda || i == id;
    if (ainda) (*f)(e);
  }
}

void ligar(const motor::Mensageiro& m) {
  auto& c = canais();
  c.janela = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("gerenciador_de_janelas"));
  c.telas = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("informacoes_da_tela"));
  c.janela->definirTratador([](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    if (chamada.metodo != "evento") {
      r.naoImplementado();
      return;
    }
    const motor::Valor* nome = chamada.argumento.em("nome");
    r.sucesso();
    if (nome && nome->eTexto()) {
      if (auto e = eventoDe(nome->texto())) avisarOuvintes(*e);
    }
  });
}

motor::CanalDeMetodo& canalDaJanela() {
  auto& c = canais();
  if (!c.janela) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("gerenciador de janelas indisponível");
    ligar(app->mensageiro());
  }
  return *c.janela;
}

motor::CanalDeMetodo& canalDasTelas() {
  canalDaJanela();
  return *canais().telas;
}

base::Tarefa<motor::Valor> chamar(motor::CanalDeMetodo& canal, std::string metodo, motor::Valor arg = {}) {
  auto espera = canal.chamar(std::move(metodo), std::move(arg));
  motor::Resposta r = co_await espera;
  if (r.tipo == motor::Resposta::Tipo::erro) throw std::runtime_error(r.codigo + ": " + r.mensagem);
  if (r.tipo == motor::Resposta::Tipo::naoImplementado) throw std::runtime_error("gerenciador de janelas indisponível");
  co_return std::move(r.valor);
}

base::Tarefa<motor::Valor> janela(std::string metodo, motor::Valor arg = {}) {
  auto t = chamar(canalDaJanela(), std::move(metodo), std::move(arg));
  co_return co_await std::move(t);
}

Retangulo retanguloDe(const motor::Valor& v) {
  auto n = [&](const char* k) {
    const motor::Valor* x = v.em(k);
    if (!x || !x->eNumero()) throw std::runtime_error(std::string("retângulo sem ") + k);
    return x->numero();
  };
  return Retangulo{n("x"), n("y"), n("largura"), n("altura")};
}

motor::Valor valorDe(const Retangulo& r) {
  return motor::Mapa{{"x", r.x}, {"y", r.y}, {"largura", r.largura}, {"altura", r.altura}};
}

bool booleanoDe(const motor::Valor& v) { return v.eBooleano() && v.booleano(); }

// One call that gives up after a time; a late answer is dropped.
class EsperaComPrazo {
public:
  EsperaComPrazo(motor::CanalDeMetodo& canal, std::string metodo, std::chrono::milliseconds prazo)
      : canal_(canal), metodo_(std::move(metodo)), prazo_(prazo) {}
  EsperaComPrazo(const EsperaComPrazo&) = delete;
  ~EsperaComPrazo() {
    e_->vivo = false;
    if (e_->fonte) g_source_remove(e_->fonte);
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    e_->h = h;
    canal_.invocar(metodo_, motor::Valor(), [e = e_](motor::Resposta r) {
      if (!e->vivo || e->feito) return;
      e->feito = true;
      if (e->fonte) g_source_remove(std::exchange(e->fonte, 0));
      e->resposta = std::move(r);
      e->h.resume();
    });
    e_->fonte = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(prazo_.count()),
        [](gpointer d) -> gboolean {
          auto e = *static_cast<std::shared_ptr<Estado>*>(d);
          e->fonte = 0;
          if (e->vivo && !e->feito) {
            e->feito = true;
            e->h.resume();
          }
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Estado>(e_), [](gpointer d) { delete static_cast<std::shared_ptr<Estado>*>(d); });
  }
  std::optional<motor::Resposta> await_resume() { return std::move(e_->resposta); }

private:
  struct Estado {
    std::coroutine_handle<> h;
    std::optional<motor::Resposta> resposta;
    bool vivo = true;
    bool feito = false;
    guint fonte = 0;
  };
  motor::CanalDeMetodo& canal_;
  std::string metodo_;
  std::chrono::milliseconds prazo_;
  std::shared_ptr<Estado> e_ = std::make_shared<Estado>();
};

} // namespace

GerenciadorDeJanelas& GerenciadorDeJanelas::instance() {
  static GerenciadorDeJanelas g;
  return g;
}

void GerenciadorDeJanelas::usarMensageiro(const motor::Mensageiro& m) { ligar(m); }

base::Tarefa<void> GerenciadorDeJanelas::garantirIniciado() { co_await janela("garantirIniciado"); }

base::Tarefa<void> GerenciadorDeJanelas::ocultarBarraDeTitulo(bool botoesVisiveis) {
  auto t = janela("ocultarBarraDeTitulo", motor::Mapa{{"botoesVisiveis", botoesVisiveis}});
  co_await std::move(t);
}

base::Tarefa<Retangulo> GerenciadorDeJanelas::limites() { co_return retanguloDe(co_await janela("limites")); }

base::Tarefa<void> GerenciadorDeJanelas::definirLimites(Retangulo r) { auto t = janela("definirLimites", valorDe(r));
  co_await std::move(t); }

base::Tarefa<void> GerenciadorDeJanelas::definirTamanho(double largura, double altura) {
  auto t = janela("definirTamanho", motor::Mapa{{"largura", largura}, {"altura", altura}});
  co_await std::move(t);
}

base::Tarefa<void> GerenciadorDeJanelas::definirPosicao(double x, double y) {
  auto t = janela("definirPosicao", motor::Mapa{{"x", x}, {"y", y}});
  co_await std::move(t);
}

base::Tarefa<void> GerenciadorDeJanelas::definirTamanhoMinimo(double largura, double altura) {
  auto t = janela("definirTamanhoMinimo", motor::Mapa{{"largura", largura}, {"altura", altura}});
  co_await std::move(t);
}

base::Tarefa<void> GerenciadorDeJanelas::definirTitulo(std::string titulo) {
  auto t = janela("definirTitulo", motor::Mapa{{"titulo", std::move(titulo)}});
  co_await std::move(t);
}

base::Tarefa<bool> GerenciadorDeJanelas::estaMaximizada() { co_return booleanoDe(co_await janela("estaMaximizada")); }
base::Tarefa<void> GerenciadorDeJanelas::maximizar() { co_await janela("maximizar"); }
base::Tarefa<void> GerenciadorDeJanelas::desmaximizar() { co_await janela("desmaximizar"); }
base::Tarefa<bool> GerenciadorDeJanelas::estaVisivel() { co_return booleanoDe(co_await janela("estaVisivel")); }
base::Tarefa<void> GerenciadorDeJanelas::mostrar() { co_await janela("mostrar"); }
base::Tarefa<void> GerenciadorDeJanelas::ocultar() { co_await janela("ocultar"); }
base::Tarefa<void> GerenciadorDeJanelas::focar() { co_await janela("focar"); }
base::Tarefa<void> GerenciadorDeJanelas::minimizar() { co_await janela("minimizar"); }
base::Tarefa<void> GerenciadorDeJanelas::destruir() { co_await janela("destruir"); }
base::Tarefa<void> GerenciadorDeJanelas::fechar() { co_await janela("fechar"); }

base::Tarefa<void> GerenciadorDeJanelas::definirSempreNoTopo(bool ligado) {
  auto t = janela("definirSempreNoTopo", motor::Mapa{{"ligado", ligado}});
  co_await std::move(t);
}

base::Tarefa<void> GerenciadorDeJanelas::definirImpedirFechamento(bool impedir) {
  auto t = janela("definirImpedirFechamento", motor::Mapa{{"impedir", impedir}});
  co_await std::move(t);
}

base::Tarefa<bool> GerenciadorDeJanelas::impedeFechamento() {
  co_return booleanoDe(co_await janela("impedeFechamento"));
}

base::Tarefa<void> GerenciadorDeJanelas::aguardarProntaParaMostrar() { co_await janela("aguardarProntaParaMostrar"); }

base::Ouvivel::Id GerenciadorDeJanelas::adicionarOuvinte(std::function<void(EventoDaJanela)> ouvinte) {
  auto& c = canais();
  base::Ouvivel::Id id = c.proximo++;
  c.ouvintes.emplace_back(id, std::make_shared<std::function<void(EventoDaJanela)>>(std::move(ouvinte)));
  return id;
}

void GerenciadorDeJanelas::removerOuvinte(base::Ouvivel::Id id) {
  auto& v = canais().ouvintes;
  std::erase_if(v, [id](const auto& p) { return p.first == id; });
}

base::Tarefa<std::vector<Tela>> GerenciadorDeJanelas::telas() {
  auto t = chamar(canalDasTelas(), "telas");
  motor::Valor v = co_await std::move(t);
  co_return telasDe(v);
}

base::Tarefa<std::vector<Tela>> GerenciadorDeJanelas::telas(std::chrono::milliseconds prazo) {
  EsperaComPrazo espera(canalDasTelas(), "telas", prazo);
  std::optional<motor::Resposta> r = co_await espera;
  if (!r) throw std::runtime_error("as telas não responderam a tempo");
  if (!r->ok()) throw std::runtime_error("informações da tela indisponíveis");
  co_return telasDe(r->valor);
}

std::vector<Tela> GerenciadorDeJanelas::telasDe(const motor::Valor& v) {
  std::vector<Tela> telas;
  if (!v.eLista()) throw std::runtime_error("resposta inesperada das telas");
  for (const auto& item : v.lista()) {
    Tela tela;
    if (const motor::Valor* a = item.em("area")) tela.area = retanguloDe(*a);
    if (const motor::Valor* a = item.em("areaVisivel"); a && a->eMapa()) tela.areaVisivel = retanguloDe(*a);
    if (const motor::Valor* e = item.em("escala"); e && e->eNumero()) tela.escala = e->numero();
    if (const motor::Valor* p = item.em("principal"); p && p->eBooleano()) tela.principal = p->booleano();
    telas.push_back(tela);
  }
  return telas;
}

} // namespace zerezi
