#include <gio/gio.h>

#include "base/tarefa.hpp"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/processo.hpp"

using namespace std::chrono_literals;
using base::Cancelamento;
using base::Tarefa;
using base::TarefaCancelada;

namespace {

Tarefa<void> pausa(std::chrono::milliseconds ms) { co_await base::esperar(ms); }

// Lets the main loop run for a while, so that anything pending gets its chance.
void girar(std::chrono::milliseconds ms) { base::rodar(pausa(ms)); }

// Turns the loop until the condition holds, for at most two seconds.
template <typename C>
bool girarAte(C condicao) {
  for (int i = 0; i < 400 && !condicao(); ++i) girar(5ms);
  return condicao();
}

bool processoVivo(pid_t pid) {
  // A zombie counts as dead: nobody here may be reaping orphans.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  if (!std::getline(stat, linha)) return false;
  auto fim = linha.rfind(')');
  return fim != std::string::npos && fim + 2 < linha.size() && linha[fim + 2] != 'Z';
}

// ---- values and exceptions ----

Tarefa<int> folha(int x) {
  co_await base::esperar(1ms);
  if (x < 0) throw std::runtime_error("negative");
  co_return x * 2;
}

Tarefa<int> meio(int x) { co_return co_await folha(x) + 1; }

Tarefa<std::string> topo(int x) {
  try {
    co_return std::to_string(co_await meio(x));
  } catch (const std::runtime_error& e) {
    co_return std::string("caught ") + e.what();
  }
}

TEST(Tarefa, ValoresEExcecoesAtravessamDoisNiveis) {
  EXPECT_EQ(base::rodar(topo(20)), "41");
  EXPECT_EQ(base::rodar(topo(-1)), "caught negative");
  try {
    base::rodar(meio(-1));
    ADD_FAILURE() << "rodar did not rethrow";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "negative");
  }
}

Tarefa<std::unique_ptr<int>> caixa(int v) { co_return std::make_unique<int>(v); }

TEST(Tarefa, ValorSoMovivelEhEntregue) {
  auto t = []() -> Tarefa<int> { co_return *co_await caixa(7); };
  EXPECT_EQ(base::rodar(t()), 7);
}

Tarefa<void> marcar(bool* comecou) {
  *comecou = true;
  co_return;
}

TEST(Tarefa, SoComecaQuandoAguardada) {
  bool comecou = false;
  {
    auto nuncaAguardada = marcar(&comecou);
  }
  auto t = marcar(&comecou);
  EXPECT_FALSE(comecou);
  base::rodar(std::move(t));
  EXPECT_TRUE(comecou);
}

Tarefa<int> um() { co_return 1; }

TEST(Tarefa, MuitasEsperasSincronasNaoEstouramAPilha) {
  // Without symmetric transfer every finished child would nest a resume.
  auto somar = []() -> Tarefa<int> {
    int s = 0;
    for (int i = 0; i < 1'000'000; ++i) s += co_await um();
    co_return s;
  };
  EXPECT_EQ(base::rodar(somar()), 1'000'000);
}

// ---- every kind of wait: cancellation, destroyed owners, the main thread ----

// What the waits below need from outside: a pipe to read (GIO), a gate for
// the worker, a file where the child writes the pid of what it started.
struct Ambiente {
  int tubo[2] = {-1, -1};
  GInputStream* leitura = nullptr;
  char buffer[16] = {};
  std::promise<void> portao;
  std::shared_future<void> aberto = portao.get_future().share();
  std::atomic<bool> trabalhadorComecou{false};
  std::atomic<bool> trabalhadorTerminou{false};
  std::string pasta;
  std::string arquivoDoPid;
  std::chrono::milliseconds relogio = 30s;

  Ambiente() {
    EXPECT_EQ(pipe(tubo), 0);
    leitura = g_unix_input_stream_new(tubo[0], TRUE);
    gchar* p = g_dir_make_tmp("zerezi-tarefa-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    arquivoDoPid = pasta + "/pid";
  }
  ~Ambiente() {
    liberar();
    girarAte([&] { return !trabalhoPendente(); });
    girar(5ms);
    g_object_unref(leitura);
    close(tubo[1]);
    std::remove(arquivoDoPid.c_str());
    rmdir(pasta.c_str());
  }

  // Lets whatever is still in flight end.
  void liberar() {
    if (!liberado) {
      liberado = true;
      portao.set_value();
      EXPECT_EQ(write(tubo[1], "x", 1), 1);
    }
  }

  bool trabalhoPendente() const { return trabalhadorComecou && !trabalhadorTerminou; }

  pid_t pidDoNeto() const {
    std::ifstream f(arquivoDoPid);
    pid_t pid = 0;
    f >> pid;
    return pid;
  }

  bool liberado = false;
};

struct TipoDeEspera {
  const char* nome;
  // Waits on one operation that lasts until Ambiente::liberar(), or much longer.
  Tarefa<void> (*esperar)(Ambiente&, Cancelamento);
};

void PrintTo(const TipoDeEspera& tipo, std::ostream* os) { *os << tipo.nome; }

Tarefa<void> viaRelogio(Ambiente& a, Cancelamento c) { co_await base::esperar(a.relogio, c); }

Tarefa<void> viaGio(Ambiente& a, Cancelamento c) {
  auto r = co_await base::gio(
      [&](GCancellable* can, GAsyncReadyCallback cb, gpointer d) {
        g_input_stream_read_async(a.leitura, a.buffer, sizeof a.buffer, G_PRIORITY_DEFAULT, can, cb, d);
      },
      c);
  g_input_stream_read_finish(a.leitura, r, nullptr);
}

Tarefa<void> viaTrabalhador(Ambiente& a, Cancelamento c) {
  co_await base::emTrabalhador(
      [&a] {
        a.trabalhadorComecou = true;
        a.aberto.wait_for(5s);
        a.trabalhadorTerminou = true;
      },
      c);
}

Tarefa<void> viaProcesso(Ambiente& a, Cancelamento c) {
  auto processo =
      base::executarProcesso({"/bin/sh", "-c", "sleep 30 & echo $! > \"$1\"; wait", "sh", a.arquivoDoPid}, {}, c);
  co_await std::move(processo);
}

const TipoDeEspera kTipos[] = {
    {"relogio", viaRelogio},
    {"gio", viaGio},
    {"trabalhador", viaTrabalhador},
    {"processo", viaProcesso},
};

struct Sentinela {
  bool* destruida;
  ~Sentinela() { *destruida = true; }
};

struct Registro {
  bool destruida = false;
  bool retomou = false;
  bool cancelada = false;
  std::thread::id thread;
};

// The wait sits one task below, so that destroying this frame has to cascade.
Tarefa<void> observar(const TipoDeEspera& tipo, Ambiente& a, Cancelamento c, Registro& r) {
  Sentinela s{&r.destruida};
  try {
    co_await tipo.esperar(a, c);
  } catch (const TarefaCancelada&) {
    r.cancelada = true;
  }
  r.retomou = true;
  r.thread = std::this_thread::get_id();
}

class CadaEspera : public testing::TestWithParam<TipoDeEspera> {
protected:
  Ambiente ambiente;
};

TEST_P(CadaEspera, CancelarRetomaComTarefaCanceladaNaThreadPrincipal) {
  Cancelamento c;
  Registro r;
  base::disparar(observar(GetParam(), ambiente, c, r), "wait");
  girar(20ms);
  ASSERT_FALSE(r.retomou);

  // From another thread: the resumption must still come from the main loop.
  std::thread([c] { c.cancelar(); }).join();
  EXPECT_TRUE(girarAte([&] { return r.retomou; }));
  EXPECT_TRUE(r.cancelada);
  EXPECT_EQ(r.thread, std::this_thread::get_id());
}

TEST_P(CadaEspera, TokenJaCanceladoNemComeca) {
  Cancelamento c;
  c.cancelar();
  Registro r;
  base::rodar(observar(GetParam(), ambiente, c, r));
  EXPECT_TRUE(r.cancelada);
  EXPECT_FALSE(ambiente.trabalhadorComecou);
}

TEST_P(CadaEspera, EscopoDestruidoNuncaRetoma) {
  ambiente.relogio = 40ms; // so that a timer left armed would fire below
  Registro r;
  {
    base::EscopoDeTarefas escopo;
    escopo.disparar(observar(GetParam(), ambiente, Cancelamento(), r), "wait");
    girar(20ms);
    ASSERT_EQ(escopo.emAndamento(), 1u);
  }
  EXPECT_TRUE(r.destruida);
  ambiente.liberar();
  girarAte([&] { return !ambiente.trabalhoPendente(); });
  girar(60ms);
  EXPECT_FALSE(r.retomou);
}

INSTANTIATE_TEST_SUITE_P(Tipos, CadaEspera, testing::ValuesIn(kTipos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Processo, CancelarOuDestruirMataOFilhoEOQueEleIniciou) {
  const TipoDeEspera& processo = kTipos[3];
  for (bool destruir : {false, true}) {
    Ambiente a;
    Cancelamento c;
    Registro r;
    auto escopo = std::make_unique<base::EscopoDeTarefas>();
    escopo->disparar(observar(processo, a, c, r), "wait");
    ASSERT_TRUE(girarAte([&] { return a.pidDoNeto() > 0; }));
    pid_t neto = a.pidDoNeto();
    ASSERT_TRUE(processoVivo(neto));
    if (destruir) escopo.reset();
    else c.cancelar();
    EXPECT_TRUE(girarAte([&] { return !processoVivo(neto); })) << (destruir ? "destroyed" : "cancelled");
    EXPECT_EQ(r.retomou, !destruir);
  }
}

TEST(Tarefa, CadaEsperaTerminadaRetomaNaThreadPrincipal) {
  const auto principal = std::this_thread::get_id();
  Ambiente a;
  std::vector<std::thread::id> vistas;
  std::thread::id doTrabalhador;

  auto percurso = [&]() -> Tarefa<void> {
    co_await base::esperar(1ms);
    vistas.push_back(std::this_thread::get_id());

    EXPECT_EQ(write(a.tubo[1], "abc", 3), 3);
    auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_async(a.leitura, a.buffer, sizeof a.buffer, G_PRIORITY_DEFAULT, c, cb, d);
    });
    GError* erro = nullptr;
    EXPECT_EQ(g_input_stream_read_finish(a.leitura, r, &erro), 3);
    EXPECT_EQ(erro, nullptr);
    vistas.push_back(std::this_thread::get_id());

    int v = co_await base::emTrabalhador([&] {
      doTrabalhador = std::this_thread::get_id();
      return 42;
    });
    EXPECT_EQ(v, 42);
    vistas.push_back(std::this_thread::get_id());

    auto verdadeiro = base::executarProcesso({"/bin/true"});
    auto p = co_await std::move(verdadeiro);
    EXPECT_EQ(p.status, 0);
    vistas.push_back(std::this_thread::get_id());
  };
  base::rodar(percurso());

  EXPECT_NE(doTrabalhador, principal);
  EXPECT_EQ(vistas, std::vector<std::thread::id>(4, principal));
}

TEST(Tarefa, ExcecaoDoTrabalhadorChegaAQuemAguarda) {
  auto t = []() -> Tarefa<std::string> {
    try {
      co_await base::emTrabalhador([]() -> int { throw std::runtime_error("disk on fire"); });
      co_return "no exception";
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
  };
  EXPECT_EQ(base::rodar(t()), "disk on fire");
}

// ---- detached tasks ----

class Disparar : public testing::Test {
protected:
  void SetUp() override {
    base::definirRelatorDeFalhas([this](std::string_view oque, std::string_view erro, std::exception_ptr) {
      relatos.push_back(std::string(oque) + ": " + std::string(erro));
    });
  }
  void TearDown() override { base::definirRelatorDeFalhas({}); }

  std::vector<std::string> relatos;
};

Tarefa<void> falhar(std::string porque) {
  co_await base::esperar(1ms);
  throw std::runtime_error(porque);
}

Tarefa<int> cancelada() {
  co_await base::esperar(1ms);
  throw TarefaCancelada();
}

TEST_F(Disparar, FalhaVaiAoRelatorECancelamentoNao) {
  base::disparar(falhar("boom"), "saving the draft");
  base::disparar(cancelada(), "a cancelled search");
  base::disparar(pausa(1ms), "a quiet pause");
  base::EscopoDeTarefas escopo;
  escopo.disparar(falhar("bang"), "syncing");
  escopo.disparar(um(), "a value nobody wants");

  EXPECT_TRUE(girarAte([&] { return relatos.size() == 2 && escopo.emAndamento() == 0; }));
  girar(5ms);
  EXPECT_EQ(relatos, (std::vector<std::string>{"saving the draft: boom", "syncing: bang"}));
}

TEST_F(Disparar, ORelatorRecebeAPropriaExcecao) {
  struct ErroDeRede : std::runtime_error {
    using std::runtime_error::runtime_error;
    int status = 503;
  };
  std::exception_ptr recebida;
  base::definirRelatorDeFalhas([&](std::string_view, std::string_view, std::exception_ptr e) { recebida = e; });
  auto falharNaRede = []() -> Tarefa<void> {
    co_await base::esperar(1ms);
    throw ErroDeRede("sem rota");
  };
  base::disparar(falharNaRede(), "a request");
  ASSERT_TRUE(girarAte([&] { return recebida != nullptr; }));
  try {
    std::rethrow_exception(recebida);
  } catch (const ErroDeRede& e) {
    EXPECT_EQ(e.status, 503);
  } catch (...) {
    ADD_FAILURE() << "the reporter got another exception than the task's";
  }
}

void guardarAviso(const gchar*, GLogLevelFlags, const gchar* mensagem, gpointer dado) {
  static_cast<std::vector<std::string>*>(dado)->push_back(mensagem);
}

TEST_F(Disparar, RelatorQueFalhaNaoPerdeORelato) {
  base::definirRelatorDeFalhas(
      [](std::string_view, std::string_view, std::exception_ptr) { throw std::logic_error("reporter down"); });
  std::vector<std::string> avisos;
  guint tratador = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, guardarAviso, &avisos);
  base::disparar(falhar("boom"), "a task");
  girar(10ms);
  g_log_remove_handler(nullptr, tratador);
  EXPECT_EQ(avisos, std::vector<std::string>{"a task failed: boom"});
}

// ---- cancellation tokens ----

TEST(Cancelamento, FilhosSeguemOPaiNuncaOContrario) {
  Cancelamento avo;
  Cancelamento pai = avo.filho();
  Cancelamento neto = pai.filho();
  Cancelamento irmao = avo.filho();

  irmao.cancelar();
  EXPECT_FALSE(avo.cancelado());
  EXPECT_FALSE(pai.cancelado());

  avo.cancelar();
  EXPECT_TRUE(pai.cancelado());
  EXPECT_TRUE(neto.cancelado());
  EXPECT_TRUE(avo.filho().cancelado());

  Cancelamento copia = neto;
  EXPECT_TRUE(copia.cancelado());
}

TEST(Cancelamento, AvisosRodamUmaVezEPodemSerDesfeitos) {
  Cancelamento c;
  int chamadas = 0, desfeitas = 0, tardias = 0;
  auto inscricao = c.aoCancelar([&] { ++chamadas; });
  {
    auto desfeita = c.aoCancelar([&] { ++desfeitas; });
  }
  c.cancelar();
  c.cancelar();
  auto tarde = c.aoCancelar([&] { ++tardias; });
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(desfeitas, 0);
  EXPECT_EQ(tardias, 1);
}

TEST(Cancelamento, GCancellableSegueOToken) {
  Cancelamento antes;
  GCancellable* g = antes.gio();
  EXPECT_FALSE(g_cancellable_is_cancelled(g));
  antes.filho(); // dropped at once: the parent's cancel must step over it
  Cancelamento filho = antes.filho();
  antes.cancelar();
  EXPECT_TRUE(g_cancellable_is_cancelled(g));
  EXPECT_TRUE(g_cancellable_is_cancelled(filho.gio()));
}

} // namespace
