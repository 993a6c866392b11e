#include "base/processo.hpp"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <sys/types.h>
#include <unistd.h>
#include <gio/gio.h>

#include "base/objeto_g.hpp"

namespace base {
namespace {

struct SoltarBytes {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
using Bytes = std::unique_ptr<GBytes, SoltarBytes>;

std::runtime_error erroDe(GError* erro) {
  std::runtime_error e(erro->message);
  g_error_free(erro);
  return e;
}

// Runs in the child before exec: leading its own process group lets a kill
// reach whatever the child started as well.
void novoGrupo(gpointer) { setpgid(0, 0); }

// Kills the child unless it was seen to end.
class Filho {
public:
  explicit Filho(GSubprocess* p) : p_(p) {}
  ~Filho() {
    if (!terminou_) matar();
    g_object_unref(p_);
  }
  Filho(const Filho&) = delete;
  Filho& operator=(const Filho&) = delete;

  GSubprocess* get() const { return p_; }
  void terminou() { terminou_ = true; }

private:
  void matar() noexcept {
    // Only while the leader is unreaped is its pid, and so the group id, still ours.
    if (const char* id = g_subprocess_get_identifier(p_)) kill(-pid_t(std::atoll(id)), SIGKILL);
    g_subprocess_force_exit(p_);
  }

  GSubprocess* p_;
  bool terminou_ = false;
};

std::string texto(GBytes* b) {
  if (!b) return {};
  gsize n = 0;
  auto* dados = static_cast<const char*>(g_bytes_get_data(b, &n));
  return std::string(dados ? dados : "", n);
}

Tarefa<ResultadoDeProcesso> executar(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                     std::optional<Cancelamento> cancelamento) {
  if (argumentos.empty()) throw std::invalid_argument("no program to run");
  if (cancelamento && cancelamento->cancelado()) throw TarefaCancelada();

  int flags = G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE |
              G_SUBPROCESS_FLAGS_SEARCH_PATH_FROM_ENVP;
  if (opcoes.entrada) flags |= G_SUBPROCESS_FLAGS_STDIN_PIPE;
  ObjetoG<GSubprocessLauncher> lancador(g_subprocess_launcher_new(GSubprocessFlags(flags)));
  if (!opcoes.diretorio.empty()) g_subprocess_launcher_set_cwd(lancador.get(), opcoes.diretorio.c_str());
  for (const auto& [nome, valor] : opcoes.ambiente)
    g_subprocess_launcher_setenv(lancador.get(), nome.c_str(), valor.c_str(), TRUE);
  g_subprocess_launcher_set_child_setup(lancador.get(), novoGrupo, nullptr, nullptr);

  std::vector<const char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const auto& a : argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(lancador.get(), argv.data(), &erro);
  if (!p) throw erroDe(erro);
  Filho filho(p);

  Bytes entrada(opcoes.entrada ? g_bytes_new(opcoes.entrada->data(), opcoes.entrada->size()) : nullptr);
  auto comunicar = [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_communicate_async(filho.get(), entrada.get(), c, cb, d);
  };
  // Ends once both pipes are closed and the child has exited.
  auto resposta = co_await detalhe::AguardaGio<decltype(comunicar)>(comunicar, cancelamento);

  GBytes* saida = nullptr;
  GBytes* erros = nullptr;
  bool ok = g_subprocess_communicate_finish(filho.get(), resposta, &saida, &erros, &erro);
  Bytes donoSaida(saida), donoErros(erros);
  if (!ok) throw erroDe(erro);
  filho.terminou();

  ResultadoDeProcesso r;
  if (g_subprocess_get_if_exited(p)) r.status = g_subprocess_get_exit_status(p);
  else if (g_subprocess_get_if_signaled(p)) r.status = 128 + g_subprocess_get_term_sig(p);
  r.saida = texto(saida);
  r.erros = texto(erros);
  co_return r;
}

} // namespace

Tarefa<ResultadoDeProcesso> executarProcesso(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes) {
  return executar(std::move(argumentos), std::move(opcoes), std::nullopt);
}

Tarefa<ResultadoDeProcesso> executarProcesso(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                             Cancelamento cancelamento) {
  return executar(std::move(argumentos), std::move(opcoes), std::move(cancelamento));
}

} // namespace base
